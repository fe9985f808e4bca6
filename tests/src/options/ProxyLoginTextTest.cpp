// A login written into the proxy's address never reaches what the check shows or logs, whatever its password holds.

#include "options/ProxyLoginText.h"
#include "options/CurlNetworkCheck.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

using NetProxy = nimbral::web::internal::NetProxy<char>;

struct SAddress
{
    char const* name;
    // As typed into the address field (port 1 on 127.0.0.1: nothing listens there).
    std::string typed;
    std::string shown;
    // What must never show: the login's name and its password.
    std::vector<std::string> secrets;
};

std::vector<SAddress> const kAddresses = {
    {"plain login", "http://joe:s3cret@127.0.0.1:1", "http://127.0.0.1:1", {"joe", "s3cret"}},
    {"slash in the password", "http://joe:pa/ss@127.0.0.1:1", "http://127.0.0.1:1", {"joe", "pa/ss"}},
    {"at sign in the password", "http://joe:p@ss@127.0.0.1:1", "http://127.0.0.1:1", {"joe", "p@ss"}},
    {"query and fragment signs in the password", "http://joe:a?b#c@127.0.0.1:1", "http://127.0.0.1:1",
        {"joe", "a?b#c"}},
    {"colon and slashes in the password", "http://joe:x://y@127.0.0.1:1", "http://127.0.0.1:1", {"joe", "x://y"}},
    {"no scheme", "joe:pa/ss@127.0.0.1:1", "127.0.0.1:1", {"joe", "pa/ss"}},
    {"no login", "http://127.0.0.1:1/path", "http://127.0.0.1:1/path", {}},
};

void PrintTo(SAddress const& address, std::ostream* out)
{
    *out << address.typed;
}

class ProxyLoginTextTest : public ::testing::TestWithParam<SAddress>
{
};

TEST_P(ProxyLoginTextTest, addressIsShownWithoutItsLogin)
{
    EXPECT_EQ(thisapp::proxyAddressWithoutLogin(GetParam().typed), GetParam().shown);
}

// libcurl quotes an address it cannot read as given, login and all; the check's outcome carries none of it.
TEST_P(ProxyLoginTextTest, failedCheckWordsKeepTheLoginOut)
{
    NetProxy proxy;
    proxy.server = GetParam().typed;
    proxy.port = 1;
    thisapp::CCurlNetworkCheck check(nimbral::curl::CheckTimeouts{2000, 2000});
    thisapp::SNetworkCheckOutcome const outcome = check.check(proxy);
    ASSERT_TRUE(outcome.result.isSet());
    for (std::string const& secret : GetParam().secrets)
        EXPECT_EQ(outcome.transferError.find(secret), std::string::npos) << outcome.transferError;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ProxyLoginTextTest, ::testing::ValuesIn(kAddresses), [](::testing::TestParamInfo<SAddress> const& info) {
        std::string name = info.param.name;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        return name;
    });

// Where libcurl's words would still hold a piece of the login after the address is named without it, none of them
// can be shown.
TEST(ProxyLoginTextWords, textWithAPieceOfTheLoginIsNotShown)
{
    std::string const address = "http://joe:pw@host9/tail@proxy.example:3128";
    EXPECT_EQ(thisapp::withoutProxyLogin("Unsupported proxy syntax in '" + address + "'", address),
        "Unsupported proxy syntax in 'http://proxy.example:3128'");
    EXPECT_EQ(thisapp::withoutProxyLogin("Could not resolve proxy: host9", address), std::string());
    EXPECT_EQ(thisapp::withoutProxyLogin("Could not resolve proxy: proxy.example", "http://proxy.example:3128"),
        "Could not resolve proxy: proxy.example");
}

} // namespace
