// Links into a test program in place of the C library's ftruncate (TruncateMoment.h).
#include "TruncateMoment.h"

#include <dlfcn.h>
#include <mutex>
#include <sys/types.h>
#include <utility>

namespace {

using Ftruncate = int (*)(int, off_t);

std::mutex g_mutex;
// The pending act, or empty when none waits.
std::function<bool(int)> g_act;

int cut(char const* name, int fd, off_t length)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // An act that gives false stays for the next ftruncate. One that gives true is dropped at
        // once, so it stops running before later cuts.
        if (g_act && g_act(fd))
            g_act = nullptr;
    }
    static Ftruncate const real = reinterpret_cast<Ftruncate>(::dlsym(RTLD_NEXT, name));
    return real(fd, length);
}

} // namespace

namespace qvtest {

void actBeforeTruncate(std::function<bool(int fd)> act)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_act = std::move(act);
}

} // namespace qvtest

extern "C" int ftruncate(int fd, off_t length)
{
    return cut("ftruncate", fd, length);
}

extern "C" int ftruncate64(int fd, off_t length)
{
    return cut("ftruncate64", fd, length);
}
