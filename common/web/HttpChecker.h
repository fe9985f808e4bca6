#pragma once

#include "err/Result.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"
#include "web/CurlFunctions.h"
#include "web/NetProxy.h"

#include <cstddef>
#include <string>
#include <vector>

namespace nimbral::curl {

// The address the network check posts to: a large, always reachable public web site over plain HTTP.
inline constexpr char kCheckUrl[] = "http://www.wikipedia.org";

// How long a check may take: to have a connection, and in all. A check past either ends as a failed transfer.
struct CheckTimeouts
{
    long connectMs = 15000;
    long totalMs = 30000;
};

// The answer of a proxy that refused the request or could not reach the server (407, 502, 503, 504): the request
// did not get out, so the check fails with libcurl's "HTTP error" code and the status in the response code.
inline constexpr gen::Result kProxyRefused{50, CURLE_HTTP_RETURNED_ERROR};
bool isProxyRefusalStatus(long status);

// Sets the proxy options on an easy handle: {5,6} without a handle, {5,90} without a loaded library,
// {50,code} for an option libcurl refuses; nothing is set for an empty server or port 0. The address, the user name
// and the password are set in that order, each only when the one before was taken, an empty user name included.
gen::Result setCurlProxy(CurlFunctions const& table, CURL* handle, web::internal::NetProxy<char> const& proxy);

// Whether a check goes through the proxy: it has a server and a port other than 0; else it goes direct.
bool usesProxy(web::internal::NetProxy<char> const& proxy);

// The proxy address handed to libcurl: the server, then ':' and the port when the server holds no ':' anywhere (a
// negative port counts as 80). A server with a ':' (a scheme, a port of its own, a bracketed IPv6 literal, a login
// with a password) is handed over as typed, and the port is not used.
std::string curlProxyText(web::internal::NetProxy<char> const& proxy);

// A check that failed inside the program rather than on the network: memory ran out ({1, ENOMEM}), or anything
// else went wrong there (kFailedInside). For the exception being handled; a check lets none leave it.
inline constexpr gen::Result kFailedInside{5, 3001};
gen::Result failureOfCurrentException() noexcept;

// How much of the response's head and of its body a check keeps. Nothing reads either; the rest is taken from libcurl
// and dropped, so a peer that never stops sending costs no more memory than this.
inline constexpr std::size_t kKeptResponseBytes = 64 * 1024;

// One HTTP POST with an empty body through libcurl. A completed exchange counts as success whatever its status,
// except a proxy's refusal (kProxyRefused). Without a proxy the request goes direct, whatever the environment says.
class HttpChecker
{
public:
    // {5,5} no table, {5,90} table not loaded, {5,8} a check already running, {5,3000} no easy handle,
    // {50,code} a failed transfer (a time-out included) or a refused proxy option, kProxyRefused, or a failure
    // inside the program (failureOfCurrentException), which ends the check like any other.
    // responseCode gets the HTTP status (0 when none). Only the primary pair is ever set.
    gen::Result3 check(
        long& responseCode, CurlFunctions const* table, web::internal::NetProxy<char> const& proxy) noexcept;

    // Makes a running and every later transfer abort; never cleared.
    void stop();
    bool isStopped() const;

    // The address to post to; kCheckUrl unless changed (tests point it at a local server).
    void setUrl(std::string url);
    // The defaults suit a person waiting at the dialog; tests shorten them.
    void setTimeouts(CheckTimeouts timeouts);

    // Transfer callbacks: false refuses the bytes, which aborts the transfer. Bytes past kKeptResponseBytes are
    // accepted and dropped.
    bool appendData(char const* data, std::size_t size);
    bool appendHeader(char const* data, std::size_t size);

    // Nothing thrown inside them reaches libcurl: it aborts the transfer instead, and becomes the check's result.
    static std::size_t curlWriteDataFunction(char* data, std::size_t size, std::size_t count, void* checker);
    static std::size_t curlWriteHeaderFunction(char* data, std::size_t size, std::size_t count, void* checker);
    // Aborts a transfer that receives nothing once the checker is stopped, so closing never waits on silence.
    static int curlProgressFunction(void* checker, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

private:
    using Bytes = std::vector<char>;

    static bool append(sync::internal::SafeData<sync::Locker, Bytes>& buffer, char const* data, std::size_t size);
    // Runs a callback's work; false, with the failure kept for the check, when it threw.
    template <class Work>
    bool guarded(Work&& work) noexcept;
    gen::Result checkOnce(CurlFunctions const& table, web::internal::NetProxy<char> const& proxy, long& responseCode);
    void setOptions(CurlFunctions const& table, CURL* handle, std::string const& url);
    gen::Result perform(
        CurlFunctions const& table, CURL* handle, web::internal::NetProxy<char> const& proxy, long& responseCode);

    sync::internal::SafeData<sync::Locker, bool> m_stopped{false};
    sync::internal::SafeData<sync::Locker, bool> m_busy{false};
    sync::internal::SafeData<sync::Locker, Bytes> m_headers;
    sync::internal::SafeData<sync::Locker, Bytes> m_body;
    sync::internal::SafeData<sync::Locker, std::string> m_url{std::string(kCheckUrl)};
    sync::internal::SafeData<sync::Locker, CheckTimeouts> m_timeouts;
    // What a callback of the running check threw, as a result; only the check's own thread touches it.
    gen::Result m_callbackFailure;
};

} // namespace nimbral::curl
