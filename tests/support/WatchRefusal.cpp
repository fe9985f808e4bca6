// Links into a test program in place of the C library's inotify_init and inotify_init1 (WatchRefusal.h).
#include "WatchRefusal.h"
#include "StatCalls.h"

#include <atomic>
#include <cerrno>

namespace {

std::atomic<bool> g_refused{false};

} // namespace

namespace qvtest {

void refuseWatches(bool on)
{
    g_refused = on;
}

} // namespace qvtest

extern "C" int inotify_init1(int flags) noexcept
{
    if (g_refused) {
        errno = EMFILE;
        return -1;
    }
    static auto const call = qvtest::calls::real<int (*)(int)>("inotify_init1");
    return call(flags);
}

extern "C" int inotify_init() noexcept
{
    return inotify_init1(0);
}
