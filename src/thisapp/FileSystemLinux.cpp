#include "thisapp/FileSystemLinux.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace thisapp::internal {

namespace {

bool isUnsupported(int err)
{
    return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP || err == EPERM;
}

// The name through which the kernel lets a descriptor's file be linked without special privileges.
std::string descriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

int openUnnamedFile(std::string const& folder, int& fd)
{
    int const opened = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (opened < 0) {
        // Kernels before 3.11 see only the O_DIRECTORY inside O_TMPFILE (EISDIR); file systems without it answer
        // EOPNOTSUPP, some EINVAL.
        int const err = errno;
        return err == EOPNOTSUPP || err == EISDIR || err == EINVAL ? EOPNOTSUPP : err;
    }
    // Without /proc (some containers) the file could never be named; better a named file from the start.
    if (::access(descriptorPath(opened).c_str(), F_OK) != 0) {
        ::close(opened);
        return EOPNOTSUPP;
    }
    fd = opened;
    return 0;
}

int nameUnnamedFile(int fd, std::string const& path)
{
    if (::linkat(AT_FDCWD, descriptorPath(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

int renameNoReplace(char const* from, char const* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (!isUnsupported(errno))
        return errno;
    // File systems without the flag (NFS among them) still refuse a hard link onto an existing name.
    if (::link(from, to) == 0) {
        ::unlink(from);
        return 0;
    }
    if (!isUnsupported(errno))
        return errno;
    // Neither is offered (some FUSE and FAT file systems): the test and the rename are then two steps.
    struct stat info
    {
    };
    if (::lstat(to, &info) == 0)
        return EEXIST;
    return ::rename(from, to) == 0 ? 0 : errno;
}

int syncFolder(std::string const& folder)
{
    int const fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems (FUSE, network ones) cannot sync a folder and say so with EINVAL; there is nothing more to do.
    return err == EINVAL ? 0 : err;
}

bool hasExtendedAttributes(std::string const& path)
{
    return ::llistxattr(path.c_str(), nullptr, 0) > 0;
}

int reserveSpace(int fd, long long size)
{
    if (size <= 0)
        return 0;
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0)
        return 0;
    int const err = errno;
    return isUnsupported(err) ? 0 : err;
}

unsigned newFileMode()
{
    // Reading the mask with umask(2) would set it for every thread for a moment; the kernel also reports it here.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return 0660u & ~static_cast<unsigned>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 0600;
}

} // namespace thisapp::internal
