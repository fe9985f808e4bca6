// Links into a test program in place of the C library's renameat2, unlinkat, fsetxattr, fallocate and fstatvfs
// (FileSystemFaults.h).
#include "FileSystemFaults.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/statvfs.h>
#include <sys/types.h>

namespace {

std::mutex g_mutex;
std::string g_unlinkPart;
int g_unlinkErr = 0;
int g_unlinkTimes = 0;
std::string g_attributePrefix;
int g_attributeErr = 0;
bool g_ramfs = false;

template <class Function>
Function real(char const* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

namespace qvtest {

void failNextUnlink(std::string const& part, int err, int times)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_unlinkPart = part;
    g_unlinkErr = err;
    g_unlinkTimes = times;
}

void refuseAttributes(std::string const& prefix, int err)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_attributePrefix = prefix;
    g_attributeErr = err;
}

void answerAsRamfs(bool on)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_ramfs = on;
}

} // namespace qvtest

extern "C" int renameat2(int oldFolder, char const* oldName, int newFolder, char const* newName, unsigned flags)
{
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    using Renameat = int (*)(int, char const*, int, char const*);
    static Renameat const renameat = real<Renameat>("renameat");
    return renameat(oldFolder, oldName, newFolder, newName);
}

extern "C" int unlinkat(int folder, char const* name, int flags)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_unlinkErr != 0 && g_unlinkTimes > 0 && std::strstr(name, g_unlinkPart.c_str()) != nullptr) {
            errno = g_unlinkErr;
            --g_unlinkTimes;
            return -1;
        }
    }
    using Unlinkat = int (*)(int, char const*, int);
    static Unlinkat const unlink = real<Unlinkat>("unlinkat");
    return unlink(folder, name, flags);
}

extern "C" int fsetxattr(int fd, char const* name, void const* value, size_t size, int flags)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_attributePrefix.empty()
            && std::strncmp(name, g_attributePrefix.c_str(), g_attributePrefix.size()) == 0) {
            errno = g_attributeErr;
            return -1;
        }
    }
    using Fsetxattr = int (*)(int, char const*, void const*, size_t, int);
    static Fsetxattr const set = real<Fsetxattr>("fsetxattr");
    return set(fd, name, value, size, flags);
}

namespace {

bool answeringAsRamfs()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_ramfs;
}

} // namespace

extern "C" int fallocate(int fd, int mode, off_t offset, off_t length)
{
    if (answeringAsRamfs()) {
        errno = EOPNOTSUPP;
        return -1;
    }
    using Fallocate = int (*)(int, int, off_t, off_t);
    static Fallocate const allocate = real<Fallocate>("fallocate");
    return allocate(fd, mode, offset, length);
}

extern "C" int fstatvfs(int fd, struct statvfs* info)
{
    using Fstatvfs = int (*)(int, struct statvfs*);
    static Fstatvfs const ask = real<Fstatvfs>("fstatvfs");
    int const result = ask(fd, info);
    if (result == 0 && answeringAsRamfs()) {
        info->f_blocks = info->f_bfree = info->f_bavail = 0;
        info->f_files = info->f_ffree = info->f_favail = 0;
    }
    return result;
}
