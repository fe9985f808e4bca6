#pragma once

#include "err/Result.h"

#include <string>
#include <vector>

// Path helpers shared by the job check, the job driver and the job output, so all of them judge an output path the
// same way.
namespace thisapp::internal {

// {3, err}: a failed system call's errno as a result.
inline nimbral::gen::Result errnoResult(int err)
{
    return {3, err};
}

// The folder that holds path: "." for a bare name, "/" for a name in the root.
std::string folderOf(std::string const& path);

// Follows the links at path to the name they end at, which may not exist yet: a dangling link names the file to
// make. The job writes the file at that end, in that end's folder. {3, ELOOP} for links that lead in a circle (or
// further than the system follows).
//
// Links are followed here rather than by the system, so the system's own guard for shared folders (the
// protected_symlinks, protected_regular and protected_fifos switches, which may be off) never sees them. The same
// rule is applied to every entry on the way, each link and the file at the end, whatever those switches say: in a
// sticky folder that everyone may write (/tmp), a file, FIFO or link owned by neither this process's user nor the
// folder's owner is {3, EACCES}. Otherwise another user could plant a link there that sends the output into a
// file of this user's, or a file or FIFO that receives the output.
nimbral::gen::Result followOutputLinks(std::string path, std::string& end);

// Whether a new file can be made at path, where nothing is yet, once its missing folders are made: the nearest
// folder of it that exists must be a folder ({3, ENOTDIR} when a file stands in the way) that this process may
// write and search ({3, errno} of the refusal: EACCES, EROFS for a read-only file system). Makes nothing.
nimbral::gen::Result checkNewFile(std::string const& path);

// The folders a job made for its output. They are removed again (innermost first, and only while empty) unless the
// job kept its output, so a job that fails leaves no folder behind.
class CMadeFolders
{
public:
    CMadeFolders() = default;
    ~CMadeFolders();
    CMadeFolders(CMadeFolders const&) = delete;
    CMadeFolders& operator=(CMadeFolders const&) = delete;

    // Makes the missing folders of the file at path, outermost first, with the permissions the process's creation
    // mask allows. Each new folder's parent is flushed to the disk, so the new entry survives a power cut.
    // {3, errno} of the mkdir or flush that failed; the folders made until then are recorded all the same.
    nimbral::gen::Result makeFor(std::string const& path);

    // The job's output is in place: the folders stay.
    void keep();

private:
    std::vector<std::string> m_made;
};

} // namespace thisapp::internal
