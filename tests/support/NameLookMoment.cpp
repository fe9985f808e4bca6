// Links into a test program in place of the C library's statx (NameLookMoment.h).
#include "NameLookMoment.h"
#include "StatCalls.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

std::mutex g_mutex;
std::string g_name;
std::function<void()> g_act;

// The act due after a look at name, taken so that it runs once.
std::function<void()> takeActFor(char const* name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::size_t const length = name != nullptr ? std::strlen(name) : 0;
    if (!g_act || length == 0 || length < g_name.size()
        || g_name.compare(0, g_name.size(), name + length - g_name.size()) != 0)
        return {};
    return std::exchange(g_act, {});
}

} // namespace

namespace qvtest {

void actAfterLookAt(std::string const& name, std::function<void()> act)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_name = name;
    g_act = std::move(act);
}

} // namespace qvtest

extern "C" int statx(int folder, char const* path, int flags, unsigned mask, struct statx* info) noexcept
{
    static auto const call = qvtest::calls::real<int (*)(int, char const*, int, unsigned, struct statx*)>("statx");
    int const result = call(folder, path, flags, mask, info);
    int const err = errno;
    if (std::function<void()> const act = takeActFor(path))
        act();
    // The caller reads the call's own errno, whatever the act did.
    errno = err;
    return result;
}
