#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace thisapp {

// What earlier jobs left beside an output for its user to see to. Only files a job of this program made for that
// output are ever named: a regular file under the output's side name ("<name>.quorvane-backup-XXXXXXXX" or
// "<name>.quorvane-partial-XXXXXXXX"), not a link, owned by this process's user (whoever owns the output), with one
// link, or two where the other is a partial name left beside it by a killed rename. Anything else under such a name,
// such as another user's file or a link planted in a shared folder, is left alone and never named; so is a file that
// a living job holds (wholeFileLock, FileSystemLinux.h): it is that job's, and goes with it.
// One file found beside the output, as it was when examined.
struct SSideFile
{
    std::string path;
    std::uint64_t bytes = 0;
    // Its last modification, seconds since the epoch: for a backup copy, when the job that made it copied the old
    // contents.
    std::time_t modified = 0;
};

struct SSideFiles
{
    // A regular file stood at the output's name (for a job: when it began), so the backups hold its old contents.
    bool outputExisted = false;
    // Set by the job driver once a job has written the output whole and put it in place: the backups then hold
    // contents older than the output's, and copying one back would undo that job.
    bool outputWrittenWhole = false;
    // Backup copies, sorted by path: the old contents of a file whose write in place was killed, or could not put
    // them back. They are the user's to copy back over the file (which keeps its other links) or to delete.
    std::vector<SSideFile> backups;
    // Partial outputs that a job could not remove itself (not this user's, or no lock can tell whether a job still
    // writes them), sorted by path. One holds the whole output of a job killed before it was put in place.
    std::vector<SSideFile> partials;

    bool empty() const { return backups.empty() && partials.empty(); }
};

// The side files beside the output name in folder (a descriptor, such as the one the walk of the output path ends
// at): the names are read and examined through it (fstatat without following links), never through a path walked
// again. Partial outputs that the next job removes itself are not named, nor an entry that cannot be examined or
// opened for any reason but a refusal, nor the output itself under a side name that the listing still showed.
// Touches nothing: every file is opened for reading only and asked about its lock, never locked; empty where there
// are none, or the folder cannot be listed.
SSideFiles sideFilesBeside(int folder, std::string const& name);

namespace internal {

// At a job's start: removes the partial outputs of name in folder that this user's killed jobs left (a regular file
// of this user's, with one link, that no living job holds), each only while it is still the file examined, and the
// partial names that a killed rename left as a second link of the output or of a backup (that name only: the file
// keeps its other one). Others are left alone; the job names them afterwards where it may (sideFilesBeside).
void removeAbandonedPartials(int folder, std::string const& name);

} // namespace internal

} // namespace thisapp
