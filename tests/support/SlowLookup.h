#pragma once

// A resolver stand-in for the network-check tests: every name lookup of kSlowHost blocks until the scope that
// allowed it ends (at most kMaxLookupMs), then fails as an unknown name. Other names resolve as usual. It
// replaces the C library's getaddrinfo for the whole test program, which therefore exports that symbol.

namespace webtest {

inline constexpr char kSlowHost[] = "slow-lookup.test";

class SlowLookupScope
{
public:
    SlowLookupScope();
    // Lets the blocked lookups end and waits (bounded) until they have returned.
    ~SlowLookupScope();
    SlowLookupScope(SlowLookupScope const&) = delete;
    SlowLookupScope& operator=(SlowLookupScope const&) = delete;

    // Waits (bounded) until a lookup of kSlowHost is under way; false when none began.
    bool waitForLookup();
    // Whether a lookup of kSlowHost is blocked right now.
    bool lookupInProgress();
};

} // namespace webtest
