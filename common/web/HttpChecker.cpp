/*
 * Runs one HTTP POST with an empty body through a libcurl table loaded at run time, optionally via
 * a proxy, and reports the response code. check turns a missing table or any exception into a
 * result. checkOnce claims the busy flag, clears the kept headers, body and callback failure, and
 * owns the easy handle. perform sets the options and runs the transfer. libcurl calls the static
 * callbacks with this as user data; they keep a bounded copy of each stream and abort once stop
 * has been called.
 */
#include "web/HttpChecker.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>

namespace nimbral::curl {

namespace {

char const kUserAgent[] = "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                          "Chrome/49.0.2623.112 Safari/537.36";

// Clears the busy flag however the check ends.
class BusyRelease
{
public:
    explicit BusyRelease(sync::internal::SafeData<sync::Locker, bool>& busy)
        : m_busy(busy)
    { }
    BusyRelease(BusyRelease const&) = delete;
    BusyRelease& operator=(BusyRelease const&) = delete;
    ~BusyRelease() { m_busy.set(false); }

private:
    sync::internal::SafeData<sync::Locker, bool>& m_busy;
};

// Frees the easy handle however the check ends.
class EasyHandle
{
public:
    explicit EasyHandle(CurlFunctions const& table)
        : m_table(table)
        , m_handle(table.easyInit())
    { }
    EasyHandle(EasyHandle const&) = delete;
    EasyHandle& operator=(EasyHandle const&) = delete;
    ~EasyHandle()
    {
        if (m_handle != nullptr)
            m_table.easyCleanup(m_handle);
    }

    CURL* get() const { return m_handle; }

private:
    CurlFunctions const& m_table;
    CURL* const m_handle;
};

} // namespace

// Only valid inside a catch block, where the bare throw rethrows the exception being handled; out
// of memory gives {1, ENOMEM}, anything else kFailedInside.
gen::Result failureOfCurrentException() noexcept
{
    try {
        throw;
    } catch (std::bad_alloc const&) {
        return {1, ENOMEM};
    } catch (...) {
        return kFailedInside;
    }
}

bool usesProxy(web::internal::NetProxy<char> const& proxy)
{
    return !proxy.server.empty() && proxy.port != 0;
}

bool isProxyRefusalStatus(long status)
{
    return status == 407 || status == 502 || status == 503 || status == 504;
}

// A server text holding a colon is passed as it stands and the port is ignored; otherwise it is
// host:port, e.g. server gw with port -1 gives gw:80.
std::string curlProxyText(web::internal::NetProxy<char> const& proxy)
{
    if (proxy.server.find(':') != std::string::npos)
        return proxy.server;
    return proxy.server + ":" + std::to_string(proxy.port < 0 ? 80 : proxy.port);
}

// The three options stop at the first failure, which is returned as {50, code}; a proxy without
// server or port sets nothing.
gen::Result setCurlProxy(CurlFunctions const& table, CURL* handle, web::internal::NetProxy<char> const& proxy)
{
    if (handle == nullptr)
        return {5, 6};
    if (table.library == nullptr)
        return {5, 90};
    if (proxy.server.empty() || proxy.port == 0)
        return {};
    std::string const address = curlProxyText(proxy);
    CURLcode code = table.easySetopt(handle, CURLOPT_PROXY, address.c_str());
    if (code == CURLE_OK)
        code = table.easySetopt(handle, CURLOPT_PROXYUSERNAME, proxy.login.c_str());
    if (code == CURLE_OK)
        code = table.easySetopt(handle, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
    if (code != CURLE_OK)
        return {50, static_cast<std::int32_t>(code)};
    return {};
}

// responseCode is zeroed first, so it stays 0 whenever no status was read, including for {5,5} and
// {5,90}.
gen::Result3 HttpChecker::check(
    long& responseCode, CurlFunctions const* table, web::internal::NetProxy<char> const& proxy) noexcept
{
    responseCode = 0;
    if (table == nullptr)
        return {{5, 5}, {}, {}};
    if (table->library == nullptr)
        return {{5, 90}, {}, {}};
    gen::Result result;
    try {
        result = checkOnce(*table, proxy, responseCode);
    } catch (...) {
        result = failureOfCurrentException();
    }
    return {result, {}, {}};
}

gen::Result HttpChecker::checkOnce(
    CurlFunctions const& table, web::internal::NetProxy<char> const& proxy, long& responseCode)
{
    // Test-and-set under the lock: a second concurrent check gets {5,8} and returns before
    // BusyRelease exists, leaving the first check's flag and buffers alone.
    bool const wasBusy = m_busy.with([](bool& busy) { return std::exchange(busy, true); });
    if (wasBusy)
        return {5, 8};
    BusyRelease const release(m_busy);
    // An old callback failure left here would replace this check's result.
    m_headers.with([](Bytes& bytes) { bytes.clear(); });
    m_body.with([](Bytes& bytes) { bytes.clear(); });
    m_callbackFailure = {};

    // Declared after release, so the handle is cleaned up before the busy flag drops.
    EasyHandle const handle(table);
    if (handle.get() == nullptr)
        return {5, 3000};
    gen::Result const result = perform(table, handle.get(), proxy, responseCode);
    // A callback that threw aborted the transfer: what it threw is the reason, not libcurl's code for the abort.
    return m_callbackFailure.isSet() ? m_callbackFailure : result;
}

gen::Result HttpChecker::perform(
    CurlFunctions const& table, CURL* handle, web::internal::NetProxy<char> const& proxy, long& responseCode)
{
    std::string const url = m_url.get();
    setOptions(table, handle, url);
    gen::Result proxyResult;
    // A failed proxy setup does not stop the request; proxyResult is returned only when the
    // transfer gives nothing worse.
    if (usesProxy(proxy))
        proxyResult = setCurlProxy(table, handle, proxy);
    else
        // An empty proxy makes libcurl go direct instead of taking http_proxy, all_proxy and the like.
        table.easySetopt(handle, CURLOPT_PROXY, "");
    // HEADER 0 keeps the headers out of the write callback, so m_body and m_headers each get only
    // their own part.
    table.easySetopt(handle, CURLOPT_NOBODY, 0L);
    table.easySetopt(handle, CURLOPT_HEADER, 0L);
    table.easySetopt(handle, CURLOPT_WRITEFUNCTION, &HttpChecker::curlWriteDataFunction);
    table.easySetopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(this));
    table.easySetopt(handle, CURLOPT_HEADERFUNCTION, &HttpChecker::curlWriteHeaderFunction);
    table.easySetopt(handle, CURLOPT_HEADERDATA, static_cast<void*>(this));
    // Progress calls let stop end a transfer that is waiting with no data arriving.
    table.easySetopt(handle, CURLOPT_XFERINFOFUNCTION, &HttpChecker::curlProgressFunction);
    table.easySetopt(handle, CURLOPT_XFERINFODATA, static_cast<void*>(this));
    table.easySetopt(handle, CURLOPT_NOPROGRESS, 0L);

    CURLcode code = table.easyPerform(handle);
    if (code == CURLE_OK)
        code = table.easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &responseCode);
    if (code != CURLE_OK)
        return {50, static_cast<std::int32_t>(code)};
    // For example, status 503 through a proxy gives kProxyRefused, while 503 without one returns
    // an empty result.
    if (usesProxy(proxy) && isProxyRefusalStatus(responseCode))
        return kProxyRefused;
    return proxyResult;
}

// Certificate checks keep libcurl's defaults (on) for a redirect to HTTPS.
void HttpChecker::setOptions(CurlFunctions const& table, CURL* handle, std::string const& url)
{
    CheckTimeouts const timeouts = m_timeouts.get();
    table.easySetopt(handle, CURLOPT_VERBOSE, 0L);
    table.easySetopt(handle, CURLOPT_USERAGENT, kUserAgent);
    table.easySetopt(handle, CURLOPT_URL, url.c_str());
    table.easySetopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    table.easySetopt(handle, CURLOPT_POST, 1L);
    table.easySetopt(handle, CURLOPT_POSTFIELDSIZE, 0L);
    // Time-outs by signal would hit whichever thread the signal lands on; the check runs on a worker thread.
    table.easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    table.easySetopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);
    table.easySetopt(handle, CURLOPT_TIMEOUT_MS, timeouts.totalMs);
#if LIBCURL_VERSION_NUM >= 0x075700
    // A stopped check leaves a name lookup still in progress to end on its own thread instead of waiting for it.
    // An older libcurl refuses the option; the options dialog does not wait for such a check either.
    table.easySetopt(handle, CURLOPT_QUICK_EXIT, 1L);
#endif
}

void HttpChecker::stop()
{
    // Only raises a flag that the next callback sees; checkOnce never clears it, so later checks
    // on this checker abort as well.
    m_stopped.set(true);
}

bool HttpChecker::isStopped() const
{
    return m_stopped.get();
}

void HttpChecker::setUrl(std::string url)
{
    m_url.set(std::move(url));
}

void HttpChecker::setTimeouts(CheckTimeouts timeouts)
{
    m_timeouts.set(timeouts);
}

// Keeps at most kKeptResponseBytes and drops the rest, but still returns true so the transfer goes
// on; with a limit of 100 and 90 kept, 30 new bytes keep 10.
bool HttpChecker::append(sync::internal::SafeData<sync::Locker, Bytes>& buffer, char const* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return true;
    buffer.with([&](Bytes& bytes) {
        std::size_t const room = kKeptResponseBytes - std::min(bytes.size(), kKeptResponseBytes);
        bytes.insert(bytes.end(), data, data + std::min(size, room));
    });
    return true;
}

bool HttpChecker::appendData(char const* data, std::size_t size)
{
    return !isStopped() && append(m_body, data, size);
}

bool HttpChecker::appendHeader(char const* data, std::size_t size)
{
    return !isStopped() && append(m_headers, data, size);
}

// Keeps exceptions out of libcurl's C code: the failure is stored for checkOnce, and false aborts
// the transfer.
template <class Work>
bool HttpChecker::guarded(Work&& work) noexcept
{
    try {
        return work();
    } catch (...) {
        m_callbackFailure = failureOfCurrentException();
        return false;
    }
}

std::size_t HttpChecker::curlWriteDataFunction(char* data, std::size_t size, std::size_t count, void* checker)
{
    auto* const self = static_cast<HttpChecker*>(checker);
    // A count other than size * count makes libcurl end the transfer with a write error.
    if (self == nullptr || !self->guarded([&] { return self->appendData(data, size * count); }))
        return 0;
    return size * count;
}

std::size_t HttpChecker::curlWriteHeaderFunction(char* data, std::size_t size, std::size_t count, void* checker)
{
    auto* const self = static_cast<HttpChecker*>(checker);
    if (self == nullptr || !self->guarded([&] { return self->appendHeader(data, size * count); }))
        return 0;
    return size * count;
}

// Non-zero aborts the transfer: the checker was stopped, or looking at it threw.
int HttpChecker::curlProgressFunction(void* checker, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* const self = static_cast<HttpChecker*>(checker);
    // A null checker never aborts; returning 1 stops the transfer.
    return self != nullptr && !self->guarded([self] { return !self->isStopped(); }) ? 1 : 0;
}

} // namespace nimbral::curl
