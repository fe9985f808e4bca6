// Links into a test program in place of the C library's unlinkat (DeletionMoment.h).
#include "DeletionMoment.h"
#include "NamedAct.h"
#include "StatCalls.h"

#include <utility>

namespace {

qvtest::CNamedAct g_beforeUnlink;

} // namespace

namespace qvtest {

void actBeforeUnlinkOf(std::string const& name, std::function<void()> act)
{
    g_beforeUnlink.set(name, std::move(act));
}

} // namespace qvtest

extern "C" int unlinkat(int folder, char const* name, int flags) noexcept
{
    if (std::function<void()> const act = g_beforeUnlink.takeFor(name))
        act();
    static auto const call = qvtest::calls::real<int (*)(int, char const*, int)>("unlinkat");
    return call(folder, name, flags);
}
