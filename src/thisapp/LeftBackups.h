#pragma once

#include "thisapp/FileIdentity.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace thisapp {

// What earlier jobs left beside an output for its user to see to. Only files a job of this program made for that
// output are ever named: a regular file under the output's side name ("<name>.quorvane-backup-XXXXXXXX" or
// "<name>.quorvane-partial-XXXXXXXX"), not a link, owned by this process's user (whoever owns the output), with one
// link, or two where the other is a partial name left beside it by a killed rename. For root, also a partial output
// that carries root's hand-over mark (kHandedOverMark): one a job of root's gave to the output's owner before it was
// killed. Anything else under such a name, such as another user's file or a link planted in a shared folder, is left
// alone and never named; so is a file that a living job holds (wholeFileLock, FileSystemLinux.h): it is that job's,
// and goes with it.
// One file found beside the output, as it was when examined.
struct SSideFile
{
    std::string path;
    std::uint64_t bytes = 0;
    // Its last modification, seconds since the epoch: for a backup copy, when the job that made it copied the old
    // contents.
    std::time_t modified = 0;
    // A backup copy only: a job of this user's has written the output whole since the copy was made, so it holds
    // contents older than the output's, and copying it back would undo that job. Known across jobs by the mark the
    // finishing job puts on it (kOlderMark), by the contents mark of the file it was made of, written whole through
    // whatever name (ContentsMarks.h), or, in that job's own report, by the job itself.
    bool older = false;
    // A backup copy only: the output is the file it was made of, and is incomplete: the job that made this copy was
    // overwriting it when it ended, and this copy holds what the output held before.
    bool ofIncompleteOutput = false;
    // A backup copy only: a copy of the output that a later job made while an earlier one had left it incomplete. It
    // does not hold what the output held before, and is never offered back.
    bool copyOfIncomplete = false;
    // A backup copy only: made of another file than the one now at the output's name (moved away, or replaced by
    // another program). It holds what that file held before, and is never offered back over the output.
    bool ofAnotherFile = false;
};

struct SSideFiles
{
    // A regular file stood at the output's name (for a job: when it began), so the backups hold its old contents.
    bool outputExisted = false;
    // Backup copies, sorted by path: the old contents of a file whose write in place was killed, or could not put
    // them back, or could not remove its copy once it had finished. They are the user's to copy back over the file
    // (which keeps its other links) or to delete; an older one (SSideFile::older) and a copy of an incomplete output
    // (SSideFile::copyOfIncomplete) only to delete, and one of another file (SSideFile::ofAnotherFile) only to copy
    // back over that file.
    std::vector<SSideFile> backups;
    // Partial outputs that a job could not remove itself (not this user's, or no lock can tell whether a job still
    // writes them), sorted by path. One holds the whole output of a job killed before it was put in place.
    std::vector<SSideFile> partials;
    // In a job's own report only: the job's temporary file, which it could not remove once it had written the output
    // whole (in place) from it. It holds a second copy of the output's new contents (for a decryption, plaintext).
    std::vector<SSideFile> outputCopies;

    bool empty() const { return backups.empty() && partials.empty() && outputCopies.empty(); }
};

// The side files beside the output name in folder (a descriptor, such as the one the walk of the output path ends
// at): the names are read and examined through it (fstatat without following links), never through a path walked
// again. Partial outputs that the next job removes itself are not named, nor an entry that cannot be examined or
// opened for any reason but a refusal, nor the output itself under a side name that the listing still showed.
// Touches nothing: every file is opened for reading only and asked about its lock, never locked; empty where there
// are none, or the folder cannot be listed.
SSideFiles sideFilesBeside(int folder, std::string const& name);

namespace internal {

// The mark (an extended attribute, in the namespace only root may set or read) that a job of root's puts on its
// partial output while the file is still root's, before it gives the file to the output's owner to be renamed over
// the output: a partial owned by another user that carries it was made by a job of root's, and root's next job
// removes it as its own. The job takes it off the output once the rename is done; should it be killed between the
// two, the output keeps it, invisible to everyone but root, and never carried to a new file.
constexpr char kHandedOverMark[] = "trusted.quorvane.handed-over";

// The mark (an extended attribute of the user namespace) that a job which has written the output whole puts on the
// backup copies beside it that this user's earlier jobs left: they hold older contents from then on.
constexpr char kOlderMark[] = "user.quorvane.older";

// At a job's start: removes the partial outputs of name in folder that this user's killed jobs left (a regular file
// of this user's, with one link, that no living job holds; for root, one carrying kHandedOverMark too, whoever owns
// it), each only while it is still the file examined, and the partial names that a killed rename left as a second
// link of the output or of a backup (that name only: the file keeps its other one). Others are left alone; the job
// names them afterwards where it may (sideFilesLeft).
void removeAbandonedPartials(int folder, std::string const& name);

// What a job sees beside its output once it has run, as sideFilesBeside, and with it the partial outputs that the
// job could have removed at its start and that are still there (it could not remove them), but for partial names
// that are a second link of a file: the file keeps its other name, and the next job removes that one.
SSideFiles sideFilesLeft(int folder, std::string const& name);

// Once a job has written the output whole, while it still holds the file it wrote (its lock or claim), so that no
// other job can have made a copy of its result yet: marks with kOlderMark each backup copy beside it that
// sideFilesBeside names and that was made of the file the job wrote over (written: the file written in place, or the
// one a rename replaced; null for a new output), or whose origin is not recorded (a file system without user
// attributes), opened for reading only (the mark needs no more than the owner's right to write the file, and changes
// nothing else of it). A copy made of another file that stood at this name is not older than anything this job
// wrote. Gives the paths, as sideFilesBeside names them, of every copy that is older contents now, also those that
// could not be marked, for the job's own report; err: 0, or the errno of the first that could not be marked (ENOTSUP
// where the file system keeps no such attributes: later looks then cannot tell these copies as older).
std::vector<std::string> markBackupsOlder(int folder, std::string const& name, SFileId const* written, int& err);

// The whole path of folder (a descriptor) followed by a slash, as side files beside an output are named to the user;
// empty where the system names no path for it.
std::string sideFilesFolderPath(int folder);

} // namespace internal

} // namespace thisapp
