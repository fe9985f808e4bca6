#pragma once

#include "io/UniqueFd.h"

#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

// Another program's lease on a regular file (Samba's oplocks, some backup tools): an open that conflicts with it and
// may block waits until the holder lets go, and the kernel tells the holder to (it gives it
// /proc/sys/fs/lease-break-time seconds, then ends the lease itself). An open without blocking, which every open here
// is so that a FIFO or a device cannot hold it up, is refused at once with EWOULDBLOCK instead; that refusal has asked
// the holder all the same, and a later open gets through once it has let go.
namespace nimbral::io {

// How often an open refused by a lease is tried again (the log's writer and a job alike).
constexpr std::chrono::milliseconds kLeaseRetryStep{100};

// How long an open waits for a lease's holder to let go.
struct SLeaseWait
{
    // The whole wait: the system's lease-break-time where empty; zero: one try, no wait.
    std::optional<std::chrono::milliseconds> limit;
    // Asked before each new try: true ends the wait (ECANCELED). May be empty.
    std::function<bool()> stopRequested;

    static SLeaseWait oneTry() { return {std::chrono::milliseconds(0), {}}; }
};

// /proc/sys/fs/lease-break-time: how long the kernel lets a holder keep its lease once asked to let go; 45 s (the
// kernel's default) where it cannot be read.
std::chrono::milliseconds systemLeaseBreakTime();

// Opens name, relative to folder (AT_FDCWD: as open(2) would), with flags, which must hold O_NONBLOCK, and mode for a
// file it creates. Where another program's lease holds the regular file found there, it tries again every
// kLeaseRetryStep, as long as wait says: the holder has been asked to let go and the open goes on once it has. Only a
// regular file is waited for (leases are granted on nothing else): a FIFO or device stays refused at once, whatever
// its answer. The tries all fall within the limit, so that a holder that has not let go by then is told as such rather
// than overruled by the kernel's own end of its lease. The descriptor, or an empty one with errno set: EWOULDBLOCK
// where a lease still held the file when the wait ended, ECANCELED where wait.stopRequested ended it, or the open's
// own errno.
CUniqueFd openThroughLease(int folder, char const* name, int flags, mode_t mode, SLeaseWait const& wait);

} // namespace nimbral::io
