#include "io/LeaseWait.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace nimbral::io {

namespace {

constexpr std::chrono::seconds kKernelDefaultBreakTime{45};

// Whether name, as the open that was refused would have reached it, is a regular file: only such a file holds a lease.
bool regularAt(int folder, char const* name, int flags)
{
    struct stat info
    {
    };
    int const follow = (flags & O_NOFOLLOW) != 0 ? AT_SYMLINK_NOFOLLOW : 0;
    return ::fstatat(folder, name, &info, follow) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::chrono::milliseconds systemLeaseBreakTime()
{
    std::FILE* file = std::fopen("/proc/sys/fs/lease-break-time", "re");
    if (file == nullptr)
        return kKernelDefaultBreakTime;
    long seconds = -1;
    bool const read = std::fscanf(file, "%ld", &seconds) == 1 && seconds >= 0;
    std::fclose(file);
    return read ? std::chrono::seconds(seconds) : std::chrono::milliseconds(kKernelDefaultBreakTime);
}

CUniqueFd openThroughLease(int folder, char const* name, int flags, mode_t mode, SLeaseWait const& wait)
{
    auto const end = std::chrono::steady_clock::now() + wait.limit.value_or(systemLeaseBreakTime());
    for (;;) {
        CUniqueFd opened(::openat(folder, name, flags, mode));
        if (opened)
            return opened;
        int const err = errno;
        if (err != EWOULDBLOCK || !regularAt(folder, name, flags)) {
            errno = err;
            return {};
        }
        // The next try would come once the time is up, when the kernel may have ended the lease itself.
        if (std::chrono::steady_clock::now() + kLeaseRetryStep >= end) {
            errno = EWOULDBLOCK;
            return {};
        }
        if (wait.stopRequested && wait.stopRequested()) {
            errno = ECANCELED;
            return {};
        }
        std::this_thread::sleep_for(kLeaseRetryStep);
    }
}

} // namespace nimbral::io
