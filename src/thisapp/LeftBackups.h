#pragma once

#include <string>
#include <vector>

namespace thisapp {

// What earlier jobs left beside an output for its user to see to. Only files a job of this program made for that
// output are ever named: a regular file under the output's side name ("<name>.quorvane-backup-XXXXXXXX" or
// "<name>.quorvane-partial-XXXXXXXX"), not a link, owned by this process's user (whoever owns the output), with one
// link, or two where the other is a partial name left beside it by a killed rename. Anything else under such a name,
// such as another user's file or a link planted in a shared folder, is left alone and never named; so is a file that
// a living job holds (wholeFileLock, FileSystemLinux.h): it is that job's, and goes with it.
struct SSideFiles
{
    // A regular file stood at the output's name (for a job: when it began), so the backups hold its old contents.
    bool outputExisted = false;
    // Backup copies, as paths, sorted: the old contents of a file whose write in place was killed, or could not put
    // them back. They are the user's to copy back over the file (which keeps its other links) or to delete.
    std::vector<std::string> backups;
    // Partial outputs that a job could not remove itself (not this user's, or no lock can tell whether a job still
    // writes them), as paths, sorted. One holds the whole output of a job killed before it was put in place.
    std::vector<std::string> partials;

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
