#pragma once

#include "io/UniqueFd.h"

#include <string>

// The files a job makes beside its output: in the same folder (a rename never crosses file systems), and named so that
// one left behind by a killed process says whose it is.
//
// How a job holds its side files, the one agreement between the job that makes them and a later job that looks at
// the ones left behind:
// - Every side file a job names (the partial output, the backup copy) is the job's user's own, and is held by that
//   job with a write lock on the whole file that belongs to the job's own open file description (F_OFD_SETLK,
//   F_WRLCK, start 0, length 0), taken before the file has its name (an unnamed file) or the moment after it is made
//   (where there are none), and kept until the job removes the file or ends. Such a lock goes with the last
//   descriptor of that description, however the process ends: a killed job's side files are free at once.
// - A later job looks without changing anything: it opens a side file for reading only and asks whether a lock is
//   held there (F_OFD_GETLK, wholeFileLock). One nobody holds has been abandoned by a job that ended without removing
//   it; one that is held belongs to a job still running, and is left alone; where the file system cannot tell, it is
//   taken for neither.
// - A file under the partial mark is never the only copy of anything: the backup copy takes its backup name only once
//   it is complete and on the disk, and the output keeps its old contents until the partial output replaces them.
//   An abandoned one may be removed, by its user's next job only. That job takes a read lock on it first (refused
//   while a living job holds it, and refusing such a job's lock while it lasts) and keeps it until the name is gone.
//   A file under the backup mark holds the only complete copy of old contents until they are back in place; it is
//   never removed by another job, only named to the user.
// - A named side file (where there are no unnamed files) has its name for an instant before it is locked. A job
//   whose lock on its new file is refused, or whose file is no longer at its name once locked, removes the file it
//   made (where it is still at its name) and takes another name.
namespace thisapp::internal {

// The finished output, while it waits to be renamed over the file it replaces, the whole job's output where the file
// system has no unnamed files, and there a backup copy while it is being filled.
constexpr char kPartialMark[] = ".quorvane-partial-";
// The old contents of a file written in place, kept complete until the new contents are on the disk.
constexpr char kBackupMark[] = ".quorvane-backup-";

// sideName = "<name><mark><8 random letters and digits>". Where the whole would be longer than most file systems take,
// name is cut (at a character boundary of UTF-8) and followed by "~" and 16 hexadecimal digits of its SHA-256: two
// names that begin alike never share their side names. 0, or the errno where the system gives no random bytes
// (sideName is then left as it was).
int sideFileName(std::string const& name, char const* mark, std::string& sideName);

// Whether candidate is a name sideFileName could have given for name and mark, and for no other name (but one chosen
// to look like that name's cut form).
bool isSideFileName(std::string const& candidate, std::string const& name, char const* mark);

// Whether candidate ends as every side name under mark does: the mark and the random tail, whatever output's it is.
bool hasSideMark(std::string const& candidate, char const* mark);

// Makes a new side file for name in folder, readable and writable by its owner alone, and holds it as above: an
// unnamed file (O_TMPFILE), which the system removes should the process end before it is named, else (a file system
// without unnamed files, no /proc, or namedOnly) a file under a free partial name of name. fd is set, and
// partialName: empty for an unnamed file. 0, or the errno of the last try (EEXIST when every name tried was taken, that
// of sideFileName where no name could be drawn).
// namedOnly: a named one from the start, as the tests ask (OutputHooks.h).
int openSideFile(
    int folder, std::string const& name, bool namedOnly, nimbral::io::CUniqueFd& fd, std::string& partialName);

// Gives the complete side file of fd a free side name of name under mark without replacing anything: an unnamed one
// is linked there, a named one renamed there from sideName. sideName is then its new name. 0, or the errno of the last
// try. 0 also where the rename is a link and an unlink and only the unlink failed: the file has its new name, and the
// old one stays as a second link of it.
int nameSideFile(int fd, int folder, std::string const& name, char const* mark, std::string& sideName);

} // namespace thisapp::internal
