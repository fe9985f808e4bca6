// Links into a test program in place of the C library's stat calls, to answer as a FUSE file system with an attribute
// cache (bindfs) does for about a second after a link step: the link count of a file is the one first seen for it,
// however its links have changed since, until a call asks the file system afresh (statx with AT_STATX_FORCE_SYNC),
// which gives the count the file has now and keeps that one. Everything else is the C library's answer.
#include "StatCalls.h"

#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <utility>

namespace {

std::mutex& guard()
{
    static std::mutex mutex;
    return mutex;
}

// The link count kept for each file (device, inode).
std::map<std::pair<dev_t, ino_t>, nlink_t>& kept()
{
    static std::map<std::pair<dev_t, ino_t>, nlink_t> counts;
    return counts;
}

// The count to answer for a file whose count is now: the one kept, unless fresh.
nlink_t answer(dev_t device, ino_t inode, nlink_t now, bool fresh)
{
    std::lock_guard<std::mutex> lock(guard());
    auto const [at, added] = kept().emplace(std::make_pair(device, inode), now);
    if (fresh)
        at->second = now;
    return at->second;
}

template <class Stat>
int stale(int result, Stat* info)
{
    if (result == 0)
        info->st_nlink = answer(info->st_dev, info->st_ino, info->st_nlink, false);
    return result;
}

} // namespace

// For a test program's cases: inodes of removed files are given again, and are other files then.
extern "C" void qvForgetLinkCounts()
{
    std::lock_guard<std::mutex> lock(guard());
    kept().clear();
}

QV_STAT_CALLS_THROUGH(stale)

extern "C" int statx(int folder, char const* path, int flags, unsigned mask, struct statx* info) noexcept
{
    static auto const call = qvtest::calls::real<int (*)(int, char const*, int, unsigned, struct statx*)>("statx");
    int const result = call(folder, path, flags, mask, info);
    if (result == 0 && (info->stx_mask & STATX_NLINK) != 0)
        info->stx_nlink = static_cast<std::uint32_t>(answer(makedev(info->stx_dev_major, info->stx_dev_minor),
            info->stx_ino, info->stx_nlink, (flags & AT_STATX_SYNC_TYPE) == AT_STATX_FORCE_SYNC));
    return result;
}
