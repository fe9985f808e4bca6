#include "thisapp/LeftBackups.h"

#include "thisapp/FileSystemLinux.h"
#include "thisapp/OutputPath.h"
#include "thisapp/SideFileName.h"

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace thisapp {

namespace {

// The path of the folder held by fd, for naming its backups to the user: what the system says the descriptor is
// (through /proc), or, without /proc, the folder part of the path the user gave.
std::string folderText(int fd, std::string const& outputPath)
{
    char buffer[PATH_MAX];
    ssize_t const length = ::readlink(internal::descriptorPath(fd).c_str(), buffer, sizeof buffer);
    if (length > 0 && buffer[0] == '/')
        return std::string(buffer, static_cast<std::size_t>(length));
    std::size_t const slash = outputPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : outputPath.substr(0, slash);
}

} // namespace

std::vector<std::string> backupsBeside(std::string const& outputPath)
{
    std::vector<std::string> backups;
    internal::SOutputEnd end;
    if (internal::walkOutputPath(outputPath, true, end).isSet() || !end.missing.empty())
        return backups;
    // The walk holds the folder with O_PATH, which cannot be listed: it is opened again for reading.
    int const readable = ::openat(end.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0)
        return backups;
    DIR* const listing = ::fdopendir(readable);
    if (listing == nullptr) {
        ::close(readable);
        return backups;
    }
    std::string folder = folderText(end.folder, outputPath);
    if (folder == "/")
        folder.clear();
    while (dirent const* entry = ::readdir(listing)) {
        if (internal::isSideFileName(entry->d_name, end.name, internal::kBackupMark))
            backups.push_back(folder + "/" + entry->d_name);
    }
    ::closedir(listing);
    std::sort(backups.begin(), backups.end());
    return backups;
}

} // namespace thisapp
