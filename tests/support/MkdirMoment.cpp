// Links into a test program in place of the C library's mkdirat (MkdirMoment.h).
#include "MkdirMoment.h"

#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

namespace {

std::mutex g_mutex;
std::function<void()> g_act;

} // namespace

namespace qvtest {

void actAfterMkdir(std::function<void()> act)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_act = std::move(act);
}

} // namespace qvtest

extern "C" int mkdirat(int folder, char const* name, mode_t mode)
{
    using Mkdirat = int (*)(int, char const*, mode_t);
    static Mkdirat const real = reinterpret_cast<Mkdirat>(::dlsym(RTLD_NEXT, "mkdirat"));
    int const made = real(folder, name, mode);
    if (made == 0) {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_act)
            g_act();
    }
    return made;
}
