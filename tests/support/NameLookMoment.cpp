// Links into a test program in place of the C library's statx (NameLookMoment.h).
#include "NameLookMoment.h"
#include "NamedAct.h"
#include "StatCalls.h"

#include <cerrno>
#include <utility>

namespace {

qvtest::CNamedAct g_afterLook;

} // namespace

namespace qvtest {

void actAfterLookAt(std::string const& name, std::function<void()> act)
{
    g_afterLook.set(name, std::move(act));
}

} // namespace qvtest

extern "C" int statx(int folder, char const* path, int flags, unsigned mask, struct statx* info) noexcept
{
    static auto const call = qvtest::calls::real<int (*)(int, char const*, int, unsigned, struct statx*)>("statx");
    int const result = call(folder, path, flags, mask, info);
    int const err = errno;
    if (std::function<void()> const act = g_afterLook.takeFor(path))
        act();
    // The caller reads the call's own errno, whatever the act did.
    errno = err;
    return result;
}
