// Links into a test program in place of the C library's unlinkat (DeletionMoment.h).
#include "DeletionMoment.h"
#include "StatCalls.h"

#include <cstring>
#include <mutex>
#include <utility>

namespace {

std::mutex g_mutex;
std::string g_name;
std::function<void()> g_act;

// The act due for name, taken so that it runs once.
std::function<void()> takeActFor(char const* name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::size_t const length = std::strlen(name);
    if (!g_act || length < g_name.size() || g_name.compare(0, g_name.size(), name + length - g_name.size()) != 0)
        return {};
    return std::exchange(g_act, {});
}

} // namespace

namespace qvtest {

void actBeforeUnlinkOf(std::string const& name, std::function<void()> act)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_name = name;
    g_act = std::move(act);
}

} // namespace qvtest

extern "C" int unlinkat(int folder, char const* name, int flags) noexcept
{
    if (std::function<void()> const act = takeActFor(name))
        act();
    static auto const call = qvtest::calls::real<int (*)(int, char const*, int)>("unlinkat");
    return call(folder, name, flags);
}
