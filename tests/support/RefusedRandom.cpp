// Links into a test program in place of the C library's getrandom (RefusedRandom.h).
#include "RefusedRandom.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/types.h>

namespace {

std::atomic<int> g_refusal{0};

} // namespace

namespace qvtest {

void refuseRandom(int err)
{
    g_refusal = err;
}

} // namespace qvtest

extern "C" ssize_t getrandom(void* buffer, size_t length, unsigned int flags)
{
    using Getrandom = ssize_t (*)(void*, size_t, unsigned int);
    static Getrandom const real = reinterpret_cast<Getrandom>(::dlsym(RTLD_NEXT, "getrandom"));
    int const refusal = g_refusal;
    if (refusal != 0) {
        errno = refusal;
        return -1;
    }
    return real(buffer, length, flags);
}
