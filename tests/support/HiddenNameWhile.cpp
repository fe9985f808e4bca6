// Links into a test program in place of the C library's unlinkat and usleep (HiddenNameWhile.h).
#include "HiddenNameWhile.h"

#include "StatCalls.h"

#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::mutex g_mutex;
std::string g_part;
int g_pausesLeft = 0;
int g_paused = 0;
std::function<void()> g_act;
int g_held = -1;

void letGoLocked()
{
    if (g_held >= 0)
        ::close(g_held);
    g_held = -1;
}

} // namespace

namespace qvtest {

void keepHiddenName(std::string const& part, int pauses, std::function<void()> act)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    letGoLocked();
    g_part = part;
    g_pausesLeft = pauses;
    g_paused = 0;
    g_act = std::move(act);
}

int pausesWhileHidden()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_paused;
}

} // namespace qvtest

extern "C" int unlinkat(int folder, char const* name, int flags)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        struct statx info
        {
        };
        // A name of a file that has another: the unlink that ends a rename made of a link and an unlink. Asked of the
        // file system afresh: a FUSE one answers the count from before the link for a while.
        if (!g_part.empty() && std::strstr(name, g_part.c_str()) != nullptr
            && ::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC, STATX_NLINK, &info) == 0
            && info.stx_nlink > 1) {
            g_part.clear();
            g_held = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
        }
    }
    static auto const call = qvtest::calls::real<int (*)(int, char const*, int)>("unlinkat");
    return call(folder, name, flags);
}

extern "C" int usleep(useconds_t pause)
{
    std::function<void()> act;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_held >= 0) {
            ++g_paused;
            act = std::exchange(g_act, {});
            if (--g_pausesLeft <= 0)
                letGoLocked();
        }
    }
    if (act)
        act();
    static auto const call = qvtest::calls::real<int (*)(useconds_t)>("usleep");
    return call(pause);
}
