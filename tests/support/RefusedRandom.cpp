// Links into a test program in place of the C library's getrandom (RefusedRandom.h).
#include "RefusedRandom.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/types.h>

namespace {

std::atomic<int> g_refusal{0};
// Where one draw alone is refused: its errno, and how many draws are still to come before it.
std::atomic<int> g_oneRefusal{0};
std::atomic<int> g_drawsBefore{0};

// Whether this draw is the one refused.
bool refusedNow()
{
    return g_oneRefusal != 0 && g_drawsBefore.fetch_sub(1) == 0;
}

} // namespace

namespace qvtest {

void refuseRandom(int err)
{
    g_refusal = err;
    g_oneRefusal = 0;
}

void refuseOneDraw(int err, int draw)
{
    g_refusal = 0;
    g_drawsBefore = draw - 1;
    g_oneRefusal = err;
}

} // namespace qvtest

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int flags)
{
    using Getrandom = ssize_t (*)(void*, size_t, unsigned int);
    static Getrandom const real = reinterpret_cast<Getrandom>(::dlsym(RTLD_NEXT, "getrandom"));
    int const refusal = refusedNow() ? g_oneRefusal.load() : g_refusal.load();
    if (refusal != 0) {
        errno = refusal;
        return -1;
    }
    ssize_t const drawn = real(buffer, length, flags);
    // Bytes a name takes at the first draw (a name draws again for bytes it cannot use evenly), so that draws keep
    // their order.
    if (g_oneRefusal != 0 && drawn > 0) {
        auto* const bytes = static_cast<unsigned char*>(buffer);
        for (ssize_t i = 0; i < drawn; ++i)
            bytes[i] &= 0x7F;
    }
    return drawn;
}
