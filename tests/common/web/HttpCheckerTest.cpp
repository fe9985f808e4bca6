#include "web/HttpChecker.h"

#include "LocalHttpServer.h"
#include "SlowLookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <fstream>
#include <future>
#include <ostream>
#include <string>
#include <vector>

using nimbral::curl::CurlFunctions;
using nimbral::curl::curlProxyText;
using nimbral::curl::HttpChecker;
using nimbral::curl::kProxyRefused;
using nimbral::curl::setCurlProxy;
using nimbral::gen::Result;
using nimbral::gen::Result3;
using Proxy = nimbral::web::internal::NetProxy<char>;
using webtest::LocalHttpServer;

namespace {

Proxy proxyAt(std::string server, int port, std::string login = {}, std::string password = {})
{
    Proxy proxy;
    proxy.server = std::move(server);
    proxy.port = port;
    proxy.login = std::move(login);
    proxy.password = std::move(password);
    return proxy;
}

bool startsWith(std::string const& text, std::string const& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool hasLine(std::string const& head, std::string const& line)
{
    return head.find("\r\n" + line + "\r\n") != std::string::npos;
}

std::string reply(long status, char const* reason)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// Long enough for any run on 127.0.0.1, short beside the stop's promised second.
constexpr auto kStopBound = std::chrono::seconds(5);

template <class T>
bool endsWithin(std::future<T>& running, std::chrono::seconds bound)
{
    return running.wait_for(bound) == std::future_status::ready;
}

// The process's peak resident size, in KiB, since the last reset: what it really took, whoever allocated it.
class PeakResident
{
public:
    // Makes the present size the peak; false when the system refuses.
    static bool reset()
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5" << std::flush;
        return static_cast<bool>(clear);
    }

    static long kib()
    {
        std::ifstream status("/proc/self/status");
        std::string word;
        while (status >> word) {
            if (word == "VmHWM:") {
                long value = -1;
                status >> value;
                return value;
            }
        }
        return -1;
    }
};

class HttpCheckerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The checks below go to 127.0.0.1 directly unless a test sets a proxy itself.
        for (char const* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(name);
        std::string path;
        s_loaded = nimbral::curl::loadCurlLibrary(s_table, {"libcurl.so.4"}, path);
    }

    void SetUp() override { ASSERT_EQ(s_loaded, Result{}) << "the system's libcurl.so.4 is needed"; }

    Result3 check(std::string const& url, Proxy const& proxy = {})
    {
        checker.setUrl(url);
        return checker.check(responseCode, &s_table, proxy);
    }

    static CurlFunctions s_table;
    static Result s_loaded;
    HttpChecker checker;
    long responseCode = -1;
};

CurlFunctions HttpCheckerTest::s_table;
Result HttpCheckerTest::s_loaded;

TEST(HttpCheckerFixedTest, PostsToTheFixedPublicAddressByDefault)
{
    EXPECT_EQ(std::string(nimbral::curl::kCheckUrl), "http://www.wikipedia.org");
}

TEST(HttpCheckerFixedTest, NoTableOrAnUnloadedOneIsRefused)
{
    HttpChecker checker;
    long responseCode = -1;
    CurlFunctions unloaded;
    EXPECT_EQ(checker.check(responseCode, nullptr, {}), (Result3{{5, 5}, {}, {}}));
    EXPECT_EQ(responseCode, 0);
    EXPECT_EQ(checker.check(responseCode, &unloaded, {}), (Result3{{5, 90}, {}, {}}));
}

// The port field is added only to an address without a ':' anywhere; any other address is handed over as typed.
TEST(HttpCheckerFixedTest, ProxyTextAddsThePortOnlyToAnAddressWithoutAColon)
{
    struct Case
    {
        std::string server;
        int port;
        std::string expected;
    } const cases[] = {
        {"proxy.local", 3128, "proxy.local:3128"},
        {"10.0.0.7", 8080, "10.0.0.7:8080"},
        {"proxy.local", -5, "proxy.local:80"},
        // A login without a password holds no ':'.
        {"user@proxy.local", 3128, "user@proxy.local:3128"},
        {"proxy.local:8080", 3128, "proxy.local:8080"},
        {"proxy.local:", 3128, "proxy.local:"},
        {"http://proxy.local", 3128, "http://proxy.local"},
        {"http://proxy.local:8080", 3128, "http://proxy.local:8080"},
        {"[::1]", 3128, "[::1]"},
        {"[::1]:8080", 3128, "[::1]:8080"},
        {"user:pw@proxy.local", 3128, "user:pw@proxy.local"},
        {"http://user:pw@127.0.0.1", 18502, "http://user:pw@127.0.0.1"},
        {"::1", -5, "::1"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.server);
        EXPECT_EQ(curlProxyText(proxyAt(c.server, c.port)), c.expected);
    }
}

// What setCurlProxy hands to libcurl, option by option, through a table whose setopt only records.
struct SSetopt
{
    CURLoption option;
    std::string value;

    bool operator==(SSetopt const& other) const { return option == other.option && value == other.value; }
};

void PrintTo(SSetopt const& setopt, std::ostream* out)
{
    *out << "{" << static_cast<int>(setopt.option) << ", \"" << setopt.value << "\"}";
}

std::vector<SSetopt> g_setopts;
CURLoption g_refusedOption = CURLOPT_LASTENTRY;

CURLcode recordSetopt(CURL* /*handle*/, CURLoption option, ...)
{
    va_list args;
    va_start(args, option);
    char const* value = va_arg(args, char const*);
    va_end(args);
    g_setopts.push_back({option, value != nullptr ? value : "<null>"});
    return option == g_refusedOption ? CURLE_UNKNOWN_OPTION : CURLE_OK;
}

// The address, then the user name, then the password, an empty user name included; an option refused ends the row.
TEST(HttpCheckerFixedTest, ProxyOptionsAreSetInOrderEvenWithAnEmptyLogin)
{
    struct Case
    {
        char const* name;
        Proxy proxy;
        CURLoption refused;
        std::vector<SSetopt> expected;
        Result result;
    } const cases[] = {
        {"no login, no password", proxyAt("proxy.local", 3128), CURLOPT_LASTENTRY,
            {{CURLOPT_PROXY, "proxy.local:3128"}, {CURLOPT_PROXYUSERNAME, ""}, {CURLOPT_PROXYPASSWORD, ""}}, {}},
        {"a password without a login", proxyAt("proxy.local", 3128, "", "s3cret"), CURLOPT_LASTENTRY,
            {{CURLOPT_PROXY, "proxy.local:3128"}, {CURLOPT_PROXYUSERNAME, ""}, {CURLOPT_PROXYPASSWORD, "s3cret"}}, {}},
        {"login and password", proxyAt("proxy.local", 3128, "user", "s3cret"), CURLOPT_LASTENTRY,
            {{CURLOPT_PROXY, "proxy.local:3128"}, {CURLOPT_PROXYUSERNAME, "user"}, {CURLOPT_PROXYPASSWORD, "s3cret"}},
            {}},
        {"address refused", proxyAt("proxy.local", 3128), CURLOPT_PROXY, {{CURLOPT_PROXY, "proxy.local:3128"}},
            {50, CURLE_UNKNOWN_OPTION}},
        {"user name refused", proxyAt("proxy.local", 3128), CURLOPT_PROXYUSERNAME,
            {{CURLOPT_PROXY, "proxy.local:3128"}, {CURLOPT_PROXYUSERNAME, ""}}, {50, CURLE_UNKNOWN_OPTION}},
        {"password refused", proxyAt("proxy.local", 3128, "user"), CURLOPT_PROXYPASSWORD,
            {{CURLOPT_PROXY, "proxy.local:3128"}, {CURLOPT_PROXYUSERNAME, "user"}, {CURLOPT_PROXYPASSWORD, ""}},
            {50, CURLE_UNKNOWN_OPTION}},
        {"no server", proxyAt("", 3128, "user", "s3cret"), CURLOPT_LASTENTRY, {}, {}},
        {"port 0", proxyAt("proxy.local", 0, "user", "s3cret"), CURLOPT_LASTENTRY, {}, {}},
    };
    CurlFunctions table;
    table.easySetopt = &recordSetopt;
    int library = 0;
    table.library = &library;
    int notAHandle = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        g_setopts.clear();
        g_refusedOption = c.refused;
        EXPECT_EQ(setCurlProxy(table, reinterpret_cast<CURL*>(&notAHandle), c.proxy), c.result);
        EXPECT_EQ(g_setopts, c.expected);
    }
}

TEST(HttpCheckerFixedTest, ProxyOptionsNeedAHandleAndALoadedLibrary)
{
    CurlFunctions unloaded;
    int notAHandle = 0;
    EXPECT_EQ(setCurlProxy(unloaded, nullptr, proxyAt("p", 1)), (Result{5, 6}));
    EXPECT_EQ(setCurlProxy(unloaded, reinterpret_cast<CURL*>(&notAHandle), proxyAt("p", 1)), (Result{5, 90}));
}

TEST_F(HttpCheckerTest, AnyCompletedExchangeCountsAsSuccess)
{
    struct Case
    {
        char const* response;
        long status;
    } const cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok", 200},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 404},
        {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\nConnection: close\r\n\r\nboom", 500},
        // Without a proxy even a gateway's failure shows the request got out.
        {"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 503},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.status);
        LocalHttpServer server(c.response);
        EXPECT_EQ(check(server.url()), Result3{});
        EXPECT_EQ(responseCode, c.status);
        ASSERT_EQ(server.requests().size(), 1u);
        std::string const head = server.requests()[0];
        EXPECT_TRUE(startsWith(head, "POST / HTTP/1.1\r\n")) << head;
        EXPECT_TRUE(hasLine(head, "Content-Length: 0")) << head;
    }
}

TEST_F(HttpCheckerTest, AProxyThatRefusedOrCouldNotReachTheServerFailsTheCheck)
{
    struct Case
    {
        long status;
        char const* reason;
        Result expected;
    } const cases[] = {
        {200, "OK", {}},
        {404, "Not Found", {}},
        {407, "Proxy Authentication Required", kProxyRefused},
        {502, "Bad Gateway", kProxyRefused},
        {503, "Service Unavailable", kProxyRefused},
        {504, "Gateway Timeout", kProxyRefused},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.status);
        std::string const answer = reply(c.status, c.reason);
        LocalHttpServer proxy(answer.c_str());
        EXPECT_EQ(check("http://check.invalid/", proxyAt("127.0.0.1", proxy.port(), "user", "pw")),
            (Result3{c.expected, {}, {}}));
        EXPECT_EQ(responseCode, c.status);
        EXPECT_EQ(proxy.requests().size(), 1u);
    }
}

TEST_F(HttpCheckerTest, ProxyVariablesOfTheEnvironmentAreNotUsed)
{
    LocalHttpServer server(reply(200, "OK").c_str());
    // A proxy that would refuse the connection: a check through it would fail.
    std::string const nowhere = "http://127.0.0.1:" + std::to_string(webtest::closedPort());
    for (char const* name : {"http_proxy", "all_proxy", "ALL_PROXY"})
        ::setenv(name, nowhere.c_str(), 1);
    Result3 const r = check(server.url());
    for (char const* name : {"http_proxy", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
    EXPECT_EQ(r, Result3{});
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(startsWith(server.requests()[0], "POST / HTTP/1.1\r\n"));
}

TEST_F(HttpCheckerTest, ASilentServerRunsIntoTheTimeOut)
{
    LocalHttpServer silent(nullptr);
    checker.setTimeouts({1000, 300});
    Result3 const r = check(silent.url());
    EXPECT_EQ(r, (Result3{{50, CURLE_OPERATION_TIMEDOUT}, {}, {}}));

    // The timed-out check leaves the checker free for the next one.
    LocalHttpServer server(reply(200, "OK").c_str());
    EXPECT_EQ(check(server.url()), Result3{});
}

// A proxy that keeps sending: the check still ends with a verdict, holds no more than it keeps of the flood, and
// leaves the checker free for the next check.
TEST_F(HttpCheckerTest, AProxyThatNeverStopsSendingCostsNoMoreThanTheKeptBytes)
{
    constexpr std::size_t kFlood = 256u << 20;
    // Well above the two kept buffers and libcurl's own, far below the flood.
    constexpr long kGrowthBoundKib = 32 * 1024;
    LocalHttpServer proxy(
        "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", webtest::SEndlessBody{kFlood, std::chrono::seconds(60)});

    ASSERT_TRUE(PeakResident::reset());
    long const before = PeakResident::kib();
    Result3 const r = check("http://check.invalid/", proxyAt("127.0.0.1", proxy.port()));
    long const growth = PeakResident::kib() - before;

    EXPECT_EQ(r, Result3{});
    EXPECT_EQ(responseCode, 200);
    EXPECT_EQ(proxy.bodyBytesSent(), kFlood);
    EXPECT_LT(growth, kGrowthBoundKib) << "of " << (kFlood >> 10) << " KiB sent";

    LocalHttpServer server(reply(200, "OK").c_str());
    EXPECT_EQ(check(server.url()), Result3{});
}

TEST_F(HttpCheckerTest, ARefusedConnectionIsALibcurlFailure)
{
    EXPECT_EQ(check("http://127.0.0.1:" + std::to_string(webtest::closedPort()) + "/"),
        (Result3{{50, CURLE_COULDNT_CONNECT}, {}, {}}));
    EXPECT_EQ(responseCode, 0);
}

TEST_F(HttpCheckerTest, RequestGoesThroughTheProxyWithItsCredentials)
{
    char const* const reply = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    LocalHttpServer proxy(reply, 2);
    // "user:s3cret" in Base64.
    std::string const credentials = "Proxy-Authorization: Basic dXNlcjpzM2NyZXQ=";

    EXPECT_EQ(check("http://check.invalid/", proxyAt("127.0.0.1", proxy.port(), "user", "s3cret")), Result3{});
    // A server with its own port: the port field is ignored.
    EXPECT_EQ(check("http://check.invalid/", proxyAt("127.0.0.1:" + std::to_string(proxy.port()), 1, "user", "s3cret")),
        Result3{});
    ASSERT_EQ(proxy.requests().size(), 2u);
    for (std::string const& head : proxy.requests()) {
        EXPECT_TRUE(startsWith(head, "POST http://check.invalid/ HTTP/1.1\r\n")) << head;
        EXPECT_TRUE(hasLine(head, credentials)) << head;
    }
}

// The port field is the proxy's port for an address without a ':'; an address with one names its own port, and the
// field, here a closed port, is not used.
TEST_F(HttpCheckerTest, ThePortFieldIsUsedOnlyForAnAddressWithoutAColon)
{
    int const closed = webtest::closedPort();
    struct Case
    {
        char const* address; // "%" stands for the listening proxy's port
        bool fieldIsTheProxysPort;
    } const cases[] = {
        {"127.0.0.1", true},
        {"user@127.0.0.1", true},
        {"127.0.0.1:%", false},
        {"http://127.0.0.1:%", false},
        {"http://user:s3cret@127.0.0.1:%", false},
        {"http://user:s3cret@127.0.0.1:%/", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.address);
        LocalHttpServer proxy(reply(200, "OK").c_str());
        std::string address = c.address;
        if (std::size_t const mark = address.find('%'); mark != std::string::npos)
            address.replace(mark, 1, std::to_string(proxy.port()));
        EXPECT_EQ(check("http://check.invalid/", proxyAt(address, c.fieldIsTheProxysPort ? proxy.port() : closed)),
            Result3{});
        ASSERT_EQ(proxy.requests().size(), 1u);
        EXPECT_TRUE(startsWith(proxy.requests()[0], "POST http://check.invalid/ HTTP/1.1\r\n")) << proxy.requests()[0];
    }
}

// The user name and password typed for the proxy are handed over as they are, empty ones included, and libcurl
// sends them as the proxy's login.
TEST_F(HttpCheckerTest, TheProxyLoginHeaderCarriesTheUserNameAndPasswordEvenEmpty)
{
    struct Case
    {
        char const* login;
        char const* password;
        char const* header;
    } const cases[] = {
        // ":" and ":s3cret" in Base64.
        {"", "", "Proxy-Authorization: Basic Og=="},
        {"", "s3cret", "Proxy-Authorization: Basic OnMzY3JldA=="},
        // "user:" and "user:s3cret" in Base64.
        {"user", "", "Proxy-Authorization: Basic dXNlcjo="},
        {"user", "s3cret", "Proxy-Authorization: Basic dXNlcjpzM2NyZXQ="},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.login) + "/" + c.password);
        LocalHttpServer proxy(reply(200, "OK").c_str());
        EXPECT_EQ(check("http://check.invalid/", proxyAt("127.0.0.1", proxy.port(), c.login, c.password)), Result3{});
        ASSERT_EQ(proxy.requests().size(), 1u);
        std::string const head = proxy.requests()[0];
        EXPECT_TRUE(startsWith(head, "POST http://check.invalid/ HTTP/1.1\r\n")) << head;
        EXPECT_TRUE(hasLine(head, c.header)) << head;
    }
}

TEST_F(HttpCheckerTest, AnEmptyServerOrPortZeroMeansADirectConnection)
{
    char const* const reply = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
    LocalHttpServer server(reply, 2);
    int const unused = webtest::closedPort();
    EXPECT_EQ(check(server.url(), proxyAt("", unused, "user", "pw")), Result3{});
    EXPECT_EQ(check(server.url(), proxyAt("127.0.0.1", 0, "user", "pw")), Result3{});
    for (std::string const& head : server.requests()) {
        EXPECT_TRUE(startsWith(head, "POST / HTTP/1.1\r\n")) << head;
        EXPECT_EQ(head.find("Proxy-Authorization"), std::string::npos) << head;
    }
}

TEST_F(HttpCheckerTest, AStoppedCheckerAbortsEveryTransfer)
{
    // A listener that never accepts: the connection is made by the system, and no answer ever comes.
    LocalHttpServer server(nullptr, 0);
    checker.stop();
    Result3 const r = check(server.url());
    EXPECT_EQ(r.primary.category, 50);
    EXPECT_TRUE(r.primary.code == CURLE_ABORTED_BY_CALLBACK || r.primary.code == CURLE_WRITE_ERROR) << r.primary.code;
}

TEST_F(HttpCheckerTest, StopEndsACheckWaitingOnASilentServerAndASecondCheckMeanwhileIsBusy)
{
    LocalHttpServer silent(nullptr);
    std::future<Result3> running = std::async(std::launch::async, [&] { return check(silent.url()); });
    ASSERT_TRUE(silent.waitForRequest());

    long otherCode = -1;
    EXPECT_EQ(checker.check(otherCode, &s_table, {}), (Result3{{5, 8}, {}, {}}));

    checker.stop();
    ASSERT_TRUE(endsWithin(running, kStopBound));
    EXPECT_EQ(running.get(), (Result3{{50, CURLE_ABORTED_BY_CALLBACK}, {}, {}}));
}

TEST_F(HttpCheckerTest, StopEndsACheckWhoseNameLookupHangs)
{
    webtest::SlowLookupScope slowLookup;
    std::future<Result3> running
        = std::async(std::launch::async, [&] { return check("http://" + std::string(webtest::kSlowHost) + "/"); });
    ASSERT_TRUE(slowLookup.waitForLookup());

    checker.stop();
    ASSERT_TRUE(endsWithin(running, kStopBound));
    EXPECT_EQ(running.get(), (Result3{{50, CURLE_ABORTED_BY_CALLBACK}, {}, {}}));
    // The check did not wait for the lookup, which ends on its own thread once the scope lets it.
    EXPECT_TRUE(slowLookup.lookupInProgress());
}

} // namespace
