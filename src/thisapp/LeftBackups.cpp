#include "thisapp/LeftBackups.h"

#include "thisapp/FileIdentity.h"
#include "thisapp/FileSystemLinux.h"
#include "thisapp/OutputPath.h"
#include "thisapp/SideFileName.h"

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace thisapp {

namespace {

// What a file under a side name of the output is to the job that finds it.
enum class ESideFile
{
    // Not one a job of ours made for this output (or it changed while looked at): never named, never touched.
    Foreign,
    // A living job holds it: that job's own, which it removes or puts in place itself.
    Held,
    // Nobody holds it: what a killed job left.
    Abandoned,
    // Ours, but whether a job still holds it cannot be told (it cannot be opened for writing, or the system offers
    // no such lock there).
    Unsure,
};

struct SFound
{
    std::string name;
    bool backup = false;
    ESideFile state = ESideFile::Foreign;
    // This user's own file.
    bool mine = false;
    struct stat info
    {
    };
};

// Judges the entry found under a side name; owner: the output's owner.
ESideFile judge(int folder, SFound& found, uid_t owner)
{
    if (::fstatat(folder, found.name.c_str(), &found.info, AT_SYMLINK_NOFOLLOW) != 0)
        return ESideFile::Foreign;
    struct stat const& info = found.info;
    found.mine = info.st_uid == ::geteuid();
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || (info.st_uid != owner && !found.mine)
        || internal::judgeSharedFolderEntry(folder, info).isSet())
        return ESideFile::Foreign;
    int const fd = ::openat(folder, found.name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return ESideFile::Unsure;
    struct stat opened
    {
    };
    ESideFile state = ESideFile::Foreign;
    if (::fstat(fd, &opened) == 0 && internal::SFileId::fromStat(opened) == internal::SFileId::fromStat(info)) {
        state = !internal::heldByLivingJob(fd)       ? ESideFile::Abandoned
            : internal::wholeFileLockedElsewhere(fd) ? ESideFile::Held
                                                     : ESideFile::Unsure;
    }
    ::close(fd);
    return state;
}

// Every entry of folder under a side name of name, judged, sorted by name. Empty where the folder cannot be listed.
std::vector<SFound> scan(int folder, std::string const& name, bool& outputExisted)
{
    std::vector<SFound> all;
    struct stat output
    {
    };
    bool const exists = ::fstatat(folder, name.c_str(), &output, AT_SYMLINK_NOFOLLOW) == 0;
    outputExisted = exists && S_ISREG(output.st_mode);
    // Where there is no output, the backups that may be named are this user's own.
    uid_t const owner = exists ? output.st_uid : ::geteuid();
    // The walk holds the folder with O_PATH, which cannot be listed: it is opened again for reading.
    int const readable = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0)
        return all;
    DIR* const listing = ::fdopendir(readable);
    if (listing == nullptr) {
        ::close(readable);
        return all;
    }
    while (dirent const* entry = ::readdir(listing)) {
        SFound found;
        found.name = entry->d_name;
        found.backup = internal::isSideFileName(found.name, name, internal::kBackupMark);
        if (found.backup || internal::isSideFileName(found.name, name, internal::kPartialMark))
            all.push_back(std::move(found));
    }
    ::closedir(listing);
    for (SFound& found : all)
        found.state = judge(folder, found, owner);
    std::sort(all.begin(), all.end(), [](SFound const& a, SFound const& b) { return a.name < b.name; });
    return all;
}

// The job removes a partial output only where it is sure nobody needs it: its own user's, held by no living job.
bool removable(SFound const& found)
{
    return !found.backup && found.mine && found.state == ESideFile::Abandoned;
}

// The path of the folder held by fd, for naming its side files to the user: what the system says the descriptor is
// (through /proc). Without /proc the names alone are given; the sentences that name them say they are beside the
// output.
std::string folderPrefix(int fd)
{
    char buffer[PATH_MAX];
    ssize_t const length = ::readlink(internal::descriptorPath(fd).c_str(), buffer, sizeof buffer);
    if (length <= 0 || buffer[0] != '/')
        return {};
    std::string folder(buffer, static_cast<std::size_t>(length));
    return folder == "/" ? folder : folder + "/";
}

} // namespace

SSideFiles sideFilesBeside(int folder, std::string const& name)
{
    SSideFiles side;
    std::vector<SFound> const all = scan(folder, name, side.outputExisted);
    std::string const prefix = all.empty() ? std::string() : folderPrefix(folder);
    for (SFound const& found : all) {
        if (found.state == ESideFile::Foreign || found.state == ESideFile::Held || removable(found))
            continue;
        (found.backup ? side.backups : side.partials)
            .push_back({prefix + found.name, static_cast<std::uint64_t>(found.info.st_size), found.info.st_mtime});
    }
    return side;
}

namespace internal {

void removeAbandonedPartials(int folder, std::string const& name)
{
    bool outputExisted = false;
    for (SFound const& found : scan(folder, name, outputExisted)) {
        if (!removable(found))
            continue;
        // Only the file judged: one put under its name since is not this job's to remove.
        if (stillAtItsName(folder, found.name, SFileId::fromStat(found.info)).isOk())
            ::unlinkat(folder, found.name.c_str(), 0);
    }
}

} // namespace internal

} // namespace thisapp
