// Failures inside the check itself rather than on the network. A program of its own: it replaces the global
// operator new (FailingAllocation.h).
#include "web/HttpChecker.h"

#include "FailingAllocation.h"
#include "LocalHttpServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

using nimbral::curl::CurlFunctions;
using nimbral::curl::HttpChecker;
using nimbral::curl::kFailedInside;
using nimbral::gen::Result;
using nimbral::gen::Result3;
using webtest::LocalHttpServer;

namespace {

constexpr Result kOutOfMemory{1, ENOMEM};

// A libcurl stand-in whose transfer does what the case says, and which counts the handles it gave and took back.
std::function<void()> g_transfer;
int g_handlesOpen = 0;

CURL* openHandle()
{
    static int handle = 0;
    ++g_handlesOpen;
    return reinterpret_cast<CURL*>(&handle);
}

void closeHandle(CURL* /*handle*/)
{
    --g_handlesOpen;
}

CURLcode acceptOption(CURL* /*handle*/, CURLoption /*option*/, ...)
{
    return CURLE_OK;
}

CURLcode transfer(CURL* /*handle*/)
{
    g_transfer();
    return CURLE_OK;
}

CURLcode answer200(CURL* /*handle*/, CURLINFO info, ...)
{
    va_list args;
    va_start(args, info);
    *va_arg(args, long*) = 200;
    va_end(args);
    return CURLE_OK;
}

CurlFunctions standIn()
{
    static int library = 0;
    CurlFunctions table;
    table.easyInit = &openHandle;
    table.easySetopt = &acceptOption;
    table.easyPerform = &transfer;
    table.easyCleanup = &closeHandle;
    table.easyGetinfo = &answer200;
    table.library = &library;
    return table;
}

// Whatever is thrown during the transfer ends the check with a result; the handle goes back and the checker is free
// for the next check.
TEST(HttpCheckerFailureTest, AnExceptionDuringTheTransferEndsTheCheckWithAResult)
{
    struct Case
    {
        char const* name;
        std::function<void()> fail;
        Result expected;
    } const cases[] = {
        {"memory ran out", [] { throw std::bad_alloc(); }, kOutOfMemory},
        {"a standard exception", [] { throw std::runtime_error("broken"); }, kFailedInside},
        {"anything else", [] { throw 7; }, kFailedInside},
    };
    CurlFunctions const table = standIn();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        HttpChecker checker;
        long responseCode = -1;
        g_transfer = c.fail;
        EXPECT_EQ(checker.check(responseCode, &table, {}), (Result3{c.expected, {}, {}}));
        EXPECT_EQ(g_handlesOpen, 0);

        g_transfer = [] {};
        EXPECT_EQ(checker.check(responseCode, &table, {}), Result3{});
        EXPECT_EQ(responseCode, 200);
        EXPECT_EQ(g_handlesOpen, 0);
    }
}

// Memory running out while a callback keeps what libcurl received: the callback aborts the transfer instead of
// throwing through libcurl, and the check ends with the failure; the next check is not refused as busy.
TEST(HttpCheckerFailureTest, MemoryRunningOutInATransferCallbackEndsTheCheckWithAResult)
{
    // Allocations of this size or more fail on the checking thread; the check's other allocations are smaller.
    constexpr std::size_t kFailFrom = 4096;
    std::string const longHeader = "X-Filler: " + std::string(2 * kFailFrom, 'h');
    std::string const bigBody(8 * kFailFrom, 'b');
    struct Case
    {
        char const* name;
        std::string response;
    } const cases[] = {
        {"in the head", "HTTP/1.1 200 OK\r\n" + longHeader + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
        {"in the body",
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bigBody.size()) + "\r\nConnection: close\r\n\r\n"
                + bigBody},
    };
    CurlFunctions table;
    std::string path;
    ASSERT_EQ(nimbral::curl::loadCurlLibrary(table, {"libcurl.so.4"}, path), Result{})
        << "the system's libcurl.so.4 is needed";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        HttpChecker checker;
        long responseCode = -1;
        LocalHttpServer server(c.response.c_str());
        checker.setUrl(server.url());
        Result3 failed;
        std::size_t refused = 0;
        {
            qvtest::FailingAllocations const outOfMemory(kFailFrom);
            failed = checker.check(responseCode, &table, {});
            refused = outOfMemory.refused();
        }
        EXPECT_EQ(failed, (Result3{kOutOfMemory, {}, {}}));
        EXPECT_GT(refused, 0u);

        LocalHttpServer next(c.response.c_str());
        checker.setUrl(next.url());
        EXPECT_EQ(checker.check(responseCode, &table, {}), Result3{});
        EXPECT_EQ(responseCode, 200);
    }
}

} // namespace
