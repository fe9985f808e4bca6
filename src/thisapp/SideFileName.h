#pragma once

#include <string>

// Names of the files a job makes beside its output: in the same folder (a rename never crosses file systems), and
// named so that one left behind by a killed process says whose it is.
namespace thisapp::internal {

// The finished output, while it waits to be renamed over the file it replaces, or the whole job's output where the
// file system has no unnamed files.
constexpr char kPartialMark[] = ".quorvane-partial-";
// The old contents of a file written in place, kept until the new contents are on the disk.
constexpr char kBackupMark[] = ".quorvane-backup-";

// "<name><mark><8 random letters and digits>", the name cut (at a character boundary of UTF-8) where the whole would
// be longer than most file systems take.
std::string sideFileName(std::string const& name, char const* mark);

// Whether candidate is a name sideFileName could have given for name and mark.
bool isSideFileName(std::string const& candidate, std::string const& name, char const* mark);

// Makes a new file in folder under a free side name of name, readable and writable by its owner alone: fd and
// sideName are set, or the errno of the last try is given (EEXIST when every name tried was taken).
int createSideFile(int folder, std::string const& name, char const* mark, int& fd, std::string& sideName);

// Names the unnamed file of fd in folder under a free side name of name: sideName is set, or the errno of the last
// try is given.
int nameSideFile(int fd, int folder, std::string const& name, char const* mark, std::string& sideName);

// Whether a living job holds the side file open as its own: every job holds each side file it names with a write
// lock on its open file description (F_OFD_SETLK, the whole file) until it ends, and the system drops that lock with
// the job's process however it ends. Tries that lock on fd, which the caller opened for writing: false when it could
// be taken (it is given up again at once), so nobody is using the file any more.
bool heldByLivingJob(int fd);

} // namespace thisapp::internal
