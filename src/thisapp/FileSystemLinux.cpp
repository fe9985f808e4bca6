#include "thisapp/FileSystemLinux.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace thisapp::internal {

namespace {

bool isUnsupported(int err)
{
    return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP || err == EPERM;
}

} // namespace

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
