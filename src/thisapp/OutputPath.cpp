#include "thisapp/OutputPath.h"

#include "thisapp/FileSystemLinux.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace thisapp::internal {

namespace {

using nimbral::gen::Result;

// As many links as the system itself follows in one path.
constexpr int kMaxLinkHops = 40;

// Flushes the entries of the folder at path: a folder made in it then survives a power cut. 0 or the errno.
int syncFolderAt(std::string const& path)
{
    int const folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errno;
    int const err = syncFolder(folder);
    ::close(folder);
    return err;
}

// The system's guard for sticky, world-writable folders: an entry there may be followed or opened only by its own
// user or the folder's owner. Other kinds of entry (folders, devices, sockets) are not guarded.
Result judgeSharedFolderEntry(std::string const& path, struct stat const& entry)
{
    if (!S_ISREG(entry.st_mode) && !S_ISFIFO(entry.st_mode) && !S_ISLNK(entry.st_mode))
        return {};
    if (entry.st_uid == ::geteuid())
        return {};
    struct stat folder
    {
    };
    if (::stat(folderOf(path).c_str(), &folder) != 0)
        return errnoResult(errno);
    bool const shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    if (!shared || entry.st_uid == folder.st_uid)
        return {};
    return errnoResult(EACCES);
}

} // namespace

std::string folderOf(std::string const& path)
{
    std::size_t const slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

Result followOutputLinks(std::string path, std::string& end)
{
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info
        {
        };
        bool const missing = ::lstat(path.c_str(), &info) != 0;
        if (missing && errno != ENOENT)
            return errnoResult(errno);
        if (!missing) {
            Result const judged = judgeSharedFolderEntry(path, info);
            if (judged.isSet())
                return judged;
        }
        if (missing || !S_ISLNK(info.st_mode)) {
            end = path;
            return {};
        }
        std::vector<char> next(PATH_MAX);
        ssize_t const length = ::readlink(path.c_str(), next.data(), next.size());
        if (length < 0)
            return errnoResult(errno);
        std::string const named(next.data(), static_cast<std::size_t>(length));
        // An empty link text is read as a relative one.
        path = !named.empty() && named.front() == '/' ? named : folderOf(path) + "/" + named;
    }
    return errnoResult(ELOOP);
}

Result checkNewFile(std::string const& path)
{
    std::string folder = folderOf(path);
    for (;;) {
        struct stat info
        {
        };
        if (::stat(folder.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return errnoResult(ENOTDIR);
            if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
                return errnoResult(errno);
            return {};
        }
        // ENOTDIR: a file stands in the way further up; EACCES: a folder on the way may not be searched.
        if (errno != ENOENT)
            return errnoResult(errno);
        // A link that leads nowhere stands where the folder would be made: mkdir cannot make it.
        if (::lstat(folder.c_str(), &info) == 0)
            return errnoResult(ENOTDIR);
        std::string const parent = folderOf(folder);
        if (parent == folder)
            return errnoResult(ENOENT);
        folder = parent;
    }
}

CMadeFolders::~CMadeFolders()
{
    for (auto folder = m_made.rbegin(); folder != m_made.rend(); ++folder) {
        if (::rmdir(folder->c_str()) != 0)
            break;
    }
}

Result CMadeFolders::makeFor(std::string const& path)
{
    std::vector<std::string> missing;
    for (std::string folder = folderOf(path);; folder = folderOf(folder)) {
        struct stat info
        {
        };
        if (::stat(folder.c_str(), &info) == 0 || errno != ENOENT || folderOf(folder) == folder)
            break;
        missing.push_back(folder);
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (::mkdir(folder->c_str(), 0777) != 0) {
            // Another process may have made it meanwhile; a file there fails the next step or the output's open.
            if (errno == EEXIST)
                continue;
            return errnoResult(errno);
        }
        m_made.push_back(*folder);
        int const err = syncFolderAt(folderOf(*folder));
        if (err != 0)
            return errnoResult(err);
    }
    return {};
}

void CMadeFolders::keep()
{
    m_made.clear();
}

} // namespace thisapp::internal
