// Network checks that outlive the dialog that waited for them: the program's exit stops them and joins their
// threads, or, when one cannot be stopped, ends the process before its globals are torn down.

#include "options/DetachedNetworkCheck.h"
#include "options/CurlNetworkCheck.h"

#include "FakeNetworkCheck.h"
#include "LocalHttpServer.h"
#include "ProcessThreads.h"
#include "SlowLookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using thisapp::CDetachedNetworkCheck;
using thisapp::INetworkCheck;
using thisapp::SNetworkCheckOutcome;
using NetProxy = nimbral::web::internal::NetProxy<char>;

// Far more than any stopped check needs; a wait that reaches it fails the test instead of hanging it.
constexpr std::chrono::milliseconds kGenerous{20000};

using qvtest::threadCount;
using qvtest::threadsReturnTo;

// The threads of the process before a test starts any; a sanitizer may start a helper of its own at the first
// thread the process makes, so one is made first.
std::size_t threadsBefore()
{
    std::thread([] {}).join();
    return threadCount();
}

// A check held where its stop cannot reach it (as in a name lookup of the C library) until the test releases it.
std::shared_ptr<optionstest::FakeNetworkCheck> stuckCheck()
{
    return std::make_shared<optionstest::FakeNetworkCheck>(
        SNetworkCheckOutcome(), optionstest::FakeNetworkCheck::UntilReleased);
}

// Runs a check through a waiter that gives up on it once it is under way, as a closing options dialog does, and
// returns with the check still running on its own thread.
void abandon(std::shared_ptr<INetworkCheck> const& check, NetProxy const& proxy, std::function<void()> const& underWay)
{
    CDetachedNetworkCheck waiter(std::chrono::milliseconds(0));
    std::optional<SNetworkCheckOutcome> outcome{SNetworkCheckOutcome()};
    std::thread caller([&] { outcome = waiter.run(check, proxy); });
    underWay();
    waiter.giveUp();
    caller.join();
    EXPECT_FALSE(outcome.has_value()) << "the waiter gave up before the check ended";
}

// Where the libcurl check hangs when the program exits: at a proxy that never answers, or in a name lookup.
enum class Hang
{
    SilentProxy,
    NameLookup,
};

class ACurlCheckAtExit : public testing::TestWithParam<Hang>
{
};

INSTANTIATE_TEST_SUITE_P(Hangs, ACurlCheckAtExit, testing::Values(Hang::SilentProxy, Hang::NameLookup),
    [](testing::TestParamInfo<Hang> const& info) {
        return std::string(info.param == Hang::SilentProxy ? "SilentProxy" : "NameLookup");
    });

TEST_P(ACurlCheckAtExit, IsStoppedAndItsThreadJoined)
{
    std::size_t const before = threadsBefore();
    std::optional<webtest::LocalHttpServer> silentProxy;
    std::optional<webtest::SlowLookupScope> slowLookup;
    NetProxy proxy;
    if (GetParam() == Hang::SilentProxy) {
        silentProxy.emplace(nullptr);
        proxy.server = "127.0.0.1";
        proxy.port = silentProxy->port();
    } else {
        slowLookup.emplace();
        proxy.server = webtest::kSlowHost;
        proxy.port = 3128;
    }
    abandon(std::make_shared<thisapp::CCurlNetworkCheck>(), proxy,
        [&] { ASSERT_TRUE(silentProxy ? silentProxy->waitForRequest() : slowLookup->waitForLookup()); });

    EXPECT_TRUE(CDetachedNetworkCheck::endAll(kGenerous));

    // The server ends once the check has gone; libcurl's own resolver thread, not ours, once the lookup returns.
    silentProxy.reset();
    slowLookup.reset();
    EXPECT_TRUE(threadsReturnTo(before));
}

TEST(ACheckThatIgnoresItsStop, IsReportedByEndAllAndJoinedOnceItEnds)
{
    std::size_t const before = threadsBefore();
    auto const check = stuckCheck();
    abandon(check, {}, [&] { check->waitUntilStarted(); });

    EXPECT_FALSE(CDetachedNetworkCheck::endAll(std::chrono::milliseconds(50)));

    check->release();
    EXPECT_TRUE(CDetachedNetworkCheck::endAll(kGenerous));
    EXPECT_TRUE(threadsReturnTo(before));
}

// The end of main: with nothing running it returns; with a stuck check the process ends there, with main's code.
TEST(EndAllBeforeExitDeathTest, EndsTheProcessOnlyWhenACheckIsStuck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CDetachedNetworkCheck::endAllBeforeExit(3);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            auto const check = stuckCheck();
            abandon(check, {}, [&] { check->waitUntilStarted(); });
            CDetachedNetworkCheck::endAllBeforeExit(3);
            std::exit(0);
        },
        testing::ExitedWithCode(3), "");
}

} // namespace
