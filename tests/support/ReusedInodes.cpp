// Links into a test program in place of the C library's stat calls (ReusedInodes.h).
#include "ReusedInodes.h"

#include "StatCalls.h"

#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Guards the three values below, which giveInodeNumber writes and every stat call reads.
std::mutex g_mutex;
dev_t g_device = 0;
ino_t g_inode = 0;
// 0 means no file's inode is answered otherwise.
ino_t g_number = 0;

ino_t answer(dev_t device, ino_t inode)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // After giveInodeNumber(d, 12, 40), a file on device d with inode 12 reads 40; every other
    // file, and inode 12 on another device, keeps its own number.
    return g_number != 0 && device == g_device && inode == g_inode ? g_number : inode;
}

template <class Stat>
int given(int result, Stat* info)
{
    // Only a call that succeeded has filled info, so a failed one is returned untouched.
    if (result == 0)
        info->st_ino = answer(info->st_dev, info->st_ino);
    return result;
}

} // namespace

namespace qvtest {

void giveInodeNumber(dev_t device, ino_t inode, ino_t number)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_device = device;
    g_inode = inode;
    g_number = number;
}

} // namespace qvtest

// Defines stat, lstat, fstat, fstatat and their 64-bit twins, each passing the library's answer
// through given.
QV_STAT_CALLS_THROUGH(given)

extern "C" int statx(int folder, char const* path, int flags, unsigned mask, struct statx* info) noexcept
{
    static auto const call = qvtest::calls::real<int (*)(int, char const*, int, unsigned, struct statx*)>("statx");
    int const result = call(folder, path, flags, mask, info);
    // statx fills only the fields its mask reports, so without STATX_INO there is no inode to
    // change. Its device comes as major and minor parts, joined by makedev to compare with the
    // dev_t given.
    if (result == 0 && (info->stx_mask & STATX_INO) != 0)
        info->stx_ino = static_cast<std::uint64_t>(
            answer(makedev(info->stx_dev_major, info->stx_dev_minor), static_cast<ino_t>(info->stx_ino)));
    return result;
}
