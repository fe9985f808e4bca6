// Links into a test program in place of the C library's renameat2, unlinkat, openat, fsetxattr, fremovexattr,
// fallocate, fstatvfs and pwrite (FileSystemFaults.h).
#include "FileSystemFaults.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/statvfs.h>
#include <sys/types.h>

namespace {

// A call that fails for names (of files or attributes) that match, as a case asks.
struct SFault
{
    // The name part to look for; arm leaves it empty when err is 0, and injected lets every call
    // through while it is empty.
    std::string match;
    // The errno to fail with; 0 marks the fault disarmed, which injected also sets once the last
    // counted failure is given.
    int err = 0;
    // Matching calls still let through before the first that fails.
    int skip = 0;
    // How many matching calls fail after those; kEvery: all of them.
    int times = 1;
};

// A times value that never runs down, so the fault stays until it is armed again.
constexpr int kEvery = -1;

std::mutex g_mutex;
SFault g_unlink;
SFault g_open;
SFault g_setAttribute;
SFault g_removeAttribute;
bool g_ramfs = false;
bool g_noPunch = false;
// How many pwrite calls are still to answer 0; writesNothing counts it down.
int g_emptyWrites = 0;
SFault g_beforeOpen;
std::function<void()> g_openAct;

template <class Function>
Function real(char const* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Replaces the whole fault, so arming again also resets the skip and times left from an earlier
// arming.
void arm(SFault& fault, std::string const& match, int err, int skip, int times)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    fault = {err != 0 ? match : std::string(), err, skip, times};
}

// The errno the call on name fails with, or 0 where it goes through. byPrefix: name must begin with the match, else
// contain it.
int injected(SFault& fault, char const* name, bool byPrefix)
{
    // Example: match "tmp", skip 1, times 2. The first matching call goes through and skip becomes
    // 0, the next two fail with err, and the second of them clears err, so later ones go through.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (fault.err == 0 || fault.match.empty() || name == nullptr)
        return 0;
    // By prefix, "ab" matches "abc" but not "cab"; as a contained part it matches both.
    bool const matches = byPrefix ? std::strncmp(name, fault.match.c_str(), fault.match.size()) == 0
                                  : std::strstr(name, fault.match.c_str()) != nullptr;
    if (!matches)
        return 0;
    if (fault.skip > 0) {
        --fault.skip;
        return 0;
    }
    int const err = fault.err;
    if (fault.times != kEvery && --fault.times <= 0)
        fault.err = 0;
    return err;
}

} // namespace

namespace qvtest {

void failNextUnlink(std::string const& part, int err, int times, int skip)
{
    arm(g_unlink, part, err, skip, times);
}

void failNextOpen(std::string const& part, int err)
{
    arm(g_open, part, err, 0, 1);
}

void actBeforeOpen(std::string const& part, int skip, std::function<void()> act)
{
    // Any errno marks the action armed: injected gives it back once, when the action is due.
    arm(g_beforeOpen, part, act ? EINTR : 0, skip, 1);
    // The action is stored under a second lock, since arm takes the mutex itself and std::mutex
    // cannot be locked twice by one thread.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_openAct = std::move(act);
}

void refuseAttributes(std::string const& prefix, int err)
{
    arm(g_setAttribute, prefix, err, 0, kEvery);
}

void refuseAttributeRemoval(std::string const& prefix, int err)
{
    arm(g_removeAttribute, prefix, err, 0, kEvery);
}

void answerAsRamfs(bool on)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_ramfs = on;
}

void refuseHolePunching(bool on)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_noPunch = on;
}

void writeNothing(int times)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_emptyWrites = times;
}

} // namespace qvtest

extern "C" int renameat2(int oldFolder, char const* oldName, int newFolder, char const* newName, unsigned flags)
{
    // Every rename with flags fails, so the code under test must do without RENAME_NOREPLACE;
    // without flags, renameat does what renameat2 would.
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
    if (int const err = injected(g_unlink, name, false)) {
        errno = err;
        return -1;
    }
    using Unlinkat = int (*)(int, char const*, int);
    static Unlinkat const unlink = real<Unlinkat>("unlinkat");
    return unlink(folder, name, flags);
}

extern "C" int openat(int folder, char const* name, int flags, ...)
{
    // The mode is there only where the call may make a file.
    mode_t mode = 0;
    // O_TMPFILE includes the bits of O_DIRECTORY, so the whole mask is compared; otherwise a plain
    // folder open would read a mode argument that was never passed.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    // The action runs before the open fault is checked, with the mutex released, because it may
    // open files itself, which calls back into this function and takes the mutex again.
    if (injected(g_beforeOpen, name, false) != 0) {
        std::function<void()> act;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            // Taken out and cleared, so it runs only once.
            act = std::move(g_openAct);
            g_openAct = nullptr;
        }
        if (act)
            act();
    }
    if (int const err = injected(g_open, name, false)) {
        errno = err;
        return -1;
    }
    using Openat = int (*)(int, char const*, int, ...);
    static Openat const open = real<Openat>("openat");
    // The mode is passed on even where none was given, and is then 0; openat reads it only with
    // O_CREAT or O_TMPFILE.
    return open(folder, name, flags, mode);
}

extern "C" int fsetxattr(int fd, char const* name, void const* value, size_t size, int flags)
{
    // Attribute names match by prefix, while file names match by a contained part.
    if (int const err = injected(g_setAttribute, name, true)) {
        errno = err;
        return -1;
    }
    using Fsetxattr = int (*)(int, char const*, void const*, size_t, int);
    static Fsetxattr const set = real<Fsetxattr>("fsetxattr");
    return set(fd, name, value, size, flags);
}

extern "C" int fremovexattr(int fd, char const* name)
{
    if (int const err = injected(g_removeAttribute, name, true)) {
        errno = err;
        return -1;
    }
    using Fremovexattr = int (*)(int, char const*);
    static Fremovexattr const remove = real<Fremovexattr>("fremovexattr");
    return remove(fd, name);
}

namespace {

bool answeringAsRamfs()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_ramfs;
}

bool refused(int fallocateMode)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // As ramfs, every fallocate is refused; with only hole punching refused, only modes that carry
    // FALLOC_FL_PUNCH_HOLE are, so plain reservations still go through.
    return g_ramfs || (g_noPunch && (fallocateMode & FALLOC_FL_PUNCH_HOLE) != 0);
}

// Whether this write is one that writes nothing.
bool writesNothing()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_emptyWrites == 0)
        return false;
    --g_emptyWrites;
    return true;
}

ssize_t write(char const* name, int fd, void const* bytes, size_t count, off_t offset)
{
    // A write of 0 bytes takes nothing off the countdown, since it writes nothing anyway.
    if (count > 0 && writesNothing())
        return 0;
    using Pwrite = ssize_t (*)(int, void const*, size_t, off_t);
    static Pwrite const write = real<Pwrite>(name);
    return write(fd, bytes, count, offset);
}

} // namespace

extern "C" int fallocate(int fd, int mode, off_t offset, off_t length)
{
    if (refused(mode)) {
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
    // The counts are zeroed only after the real call has filled info and succeeded; a failing call
    // keeps its own result and errno.
    if (result == 0 && answeringAsRamfs()) {
        info->f_blocks = info->f_bfree = info->f_bavail = 0;
        info->f_files = info->f_ffree = info->f_favail = 0;
    }
    return result;
}

// Both names are replaced, because builds with 64-bit file offsets may call pwrite64 in place of
// pwrite.
extern "C" ssize_t pwrite(int fd, void const* bytes, size_t count, off_t offset)
{
    return write("pwrite", fd, bytes, count, offset);
}

extern "C" ssize_t pwrite64(int fd, void const* bytes, size_t count, off_t offset)
{
    return write("pwrite64", fd, bytes, count, offset);
}
