#pragma once

#include "options/NetworkCheck.h"
#include "web/CurlFunctions.h"
#include "web/HttpChecker.h"

namespace thisapp {

// The connection check over libcurl. The library is loaded by the first check that finds it and stays loaded
// for this object's life; a failed load is tried again by the next check. Failures are logged under "options".
class CCurlNetworkCheck : public INetworkCheck
{
public:
    CCurlNetworkCheck() = default;
    // Time limits shorter than a person at the dialog gets, for tests that wait for a time-out.
    explicit CCurlNetworkCheck(nimbral::curl::CheckTimeouts timeouts);
    CCurlNetworkCheck(CCurlNetworkCheck const&) = delete;
    CCurlNetworkCheck& operator=(CCurlNetworkCheck const&) = delete;
    ~CCurlNetworkCheck() override;

    SNetworkCheckOutcome check(nimbral::web::internal::NetProxy<char> const& proxy) override;
    void stop() override;

private:
    nimbral::curl::CurlFunctions m_curl;
    nimbral::curl::HttpChecker m_httpChecker;
};

} // namespace thisapp
