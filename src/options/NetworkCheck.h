#pragma once

#include "err/Result.h"
#include "web/NetProxy.h"

namespace thisapp {

// The options dialog's connection check, run on the dialog's check thread. The dialog owns a libcurl-based one;
// tests put their own in its place.
class INetworkCheck
{
public:
    virtual ~INetworkCheck() = default;

    // One request through the proxy (a direct connection when its server is empty or its port 0); {0, 0} when
    // the exchange completed, whatever the HTTP status.
    virtual nimbral::gen::Result3 check(nimbral::web::internal::NetProxy<char> const& proxy) = 0;
    // Makes a running check end at its next received bytes and refuses every later one; never undone.
    virtual void stop() = 0;
};

} // namespace thisapp
