#pragma once

#include "err/Result.h"
#include "web/NetProxy.h"

namespace thisapp {

// What one connection check found.
struct SNetworkCheckOutcome
{
    nimbral::gen::Result3 result;
    // The HTTP status received; 0 when none.
    long httpStatus = 0;
};

// The options dialog's connection check. The dialog runs it on a thread that shares its ownership, so a check
// still running when the dialog goes ends safely by itself. The dialog owns a libcurl-based one; tests put their
// own in its place.
class INetworkCheck
{
public:
    virtual ~INetworkCheck() = default;

    // One request through the proxy (a direct connection when its server is empty or its port 0); {0, 0} when
    // the exchange completed, whatever the HTTP status, unless a proxy refused it. A check that throws counts as
    // failed inside the program (nimbral::curl::failureOfCurrentException).
    virtual SNetworkCheckOutcome check(nimbral::web::internal::NetProxy<char> const& proxy) = 0;
    // Makes a running check end soon and refuses every later one; never undone.
    virtual void stop() = 0;
};

} // namespace thisapp
