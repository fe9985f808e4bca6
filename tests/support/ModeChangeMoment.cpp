// Links into a test program in place of the C library's chmod, fchmod and fchmodat (ModeChangeMoment.h).
#include "ModeChangeMoment.h"
#include "StatCalls.h"

#include <mutex>
#include <sys/stat.h>
#include <utility>

namespace {

std::mutex g_mutex;
std::function<void()> g_act;
// Set while this thread runs act, whose own calls go straight on.
thread_local bool t_acting = false;

void actNow()
{
    if (t_acting)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_act) {
        t_acting = true;
        g_act();
        t_acting = false;
    }
}

} // namespace

namespace qvtest {

void actBeforeModeChange(std::function<void()> act)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_act = std::move(act);
}

} // namespace qvtest

extern "C" int chmod(char const* path, mode_t mode) noexcept
{
    actNow();
    static auto const call = qvtest::calls::real<int (*)(char const*, mode_t)>("chmod");
    return call(path, mode);
}

extern "C" int fchmod(int fd, mode_t mode) noexcept
{
    actNow();
    static auto const call = qvtest::calls::real<int (*)(int, mode_t)>("fchmod");
    return call(fd, mode);
}

extern "C" int fchmodat(int folder, char const* path, mode_t mode, int flags) noexcept
{
    actNow();
    static auto const call = qvtest::calls::real<int (*)(int, char const*, mode_t, int)>("fchmodat");
    return call(folder, path, mode, flags);
}
