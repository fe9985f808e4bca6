/*
 * Replaces getaddrinfo so that lookups of kSlowHost block on one shared state until a
 * SlowLookupScope ends; other names go to the C library. A scope's constructor closes the gate and
 * zeroes the started count. Each blocked lookup counts itself started and in progress and
 * notifies, which waitForLookup and lookupInProgress read. The destructor opens the gate and waits
 * until no lookup is in progress. Every wait is bounded by kMaxLookupMs.
 */
#include "SlowLookup.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include <dlfcn.h>
#include <netdb.h>

namespace webtest {

namespace {

constexpr std::chrono::milliseconds kMaxLookupMs{20000};

struct SLookupState
{
    std::mutex mutex;
    std::condition_variable changed;
    // True outside any scope, so a lookup made then returns at once.
    bool released = true;
    int started = 0;
    int inProgress = 0;
};

SLookupState& state()
{
    static SLookupState s;
    return s;
}

using GetAddrInfo = int (*)(char const*, char const*, addrinfo const*, addrinfo**);

int blockSlowLookup()
{
    SLookupState& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    ++s.started;
    ++s.inProgress;
    s.changed.notify_all();
    // After release or after kMaxLookupMs, whichever comes first, the lookup fails as an unknown
    // name.
    s.changed.wait_for(lock, kMaxLookupMs, [&s] { return s.released; });
    --s.inProgress;
    s.changed.notify_all();
    return EAI_NONAME;
}

} // namespace

SlowLookupScope::SlowLookupScope()
{
    std::lock_guard<std::mutex> guard(state().mutex);
    state().released = false;
    state().started = 0;
}

SlowLookupScope::~SlowLookupScope()
{
    SLookupState& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.released = true;
    s.changed.notify_all();
    // Waiting here means no lookup still holds the state once the scope is gone.
    s.changed.wait_for(lock, kMaxLookupMs, [&s] { return s.inProgress == 0; });
}

bool SlowLookupScope::waitForLookup()
{
    SLookupState& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    return s.changed.wait_for(lock, kMaxLookupMs, [&s] { return s.started > 0; });
}

bool SlowLookupScope::lookupInProgress()
{
    std::lock_guard<std::mutex> guard(state().mutex);
    return state().inProgress > 0;
}

} // namespace webtest

extern "C" int getaddrinfo(char const* node, char const* service, addrinfo const* hints, addrinfo** result)
{
    if (node != nullptr && std::strcmp(node, webtest::kSlowHost) == 0)
        return webtest::blockSlowLookup();
    static auto const next = reinterpret_cast<webtest::GetAddrInfo>(::dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(node, service, hints, result);
}
