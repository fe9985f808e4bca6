// Links into a test program in place of the C library's close (CloseMoment.h).
#include "CloseMoment.h"

#include <dlfcn.h>
#include <mutex>
#include <utility>

namespace {

std::mutex g_mutex;
std::function<void(int)> g_act;
// Set while this thread runs act, whose own closes go straight on.
thread_local bool t_acting = false;

} // namespace

namespace qvtest {

void actBeforeClose(std::function<void(int fd)> act)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_act = std::move(act);
}

} // namespace qvtest

extern "C" int close(int fd)
{
    if (!t_acting) {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_act) {
            t_acting = true;
            g_act(fd);
            t_acting = false;
        }
    }
    using Close = int (*)(int);
    static Close const real = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "close"));
    return real(fd);
}
