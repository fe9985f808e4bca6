// A login written into the proxy's address, or typed into the login fields, never reaches what the check shows or
// logs, whatever its password holds and however long it is.

#include "options/ProxyLoginText.h"
#include "options/CurlNetworkCheck.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using NetProxy = nimbral::web::internal::NetProxy<char>;

// 300 characters, longer than libcurl's 255-character error text, with "/", "@" and ":" in it. Where these come
// late, libcurl's cut text holds no whole part of the password between them; where they are spread, it holds
// several.
std::string longPassword(bool marksLate)
{
    std::string const letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string const marks = "/@:";
    std::size_t const every = marksLate ? 0 : 47;
    std::string password;
    // Letters that do not repeat in a pattern, so no later part of the password is also an earlier one.
    std::uint32_t random = 7;
    for (std::size_t i = 0; i < 300; ++i) {
        random = random * 1103515245u + 12345u;
        bool const mark = marksLate ? (i == 240 || i == 265 || i == 285) : i % every == every - 1;
        password += mark ? marks[password.size() % marks.size()] : letters[(random >> 16) % letters.size()];
    }
    return password;
}

// Every piece of the secret long enough to give it away (the whole of a short one) that shows in the text.
std::vector<std::string> piecesShown(std::string const& text, std::string const& secret)
{
    constexpr std::size_t kPiece = 8;
    std::vector<std::string> shown;
    if (secret.size() <= kPiece) {
        if (text.find(secret) != std::string::npos)
            shown.push_back(secret);
        return shown;
    }
    for (std::size_t i = 0; i + kPiece <= secret.size(); ++i) {
        std::string const piece = secret.substr(i, kPiece);
        if (text.find(piece) != std::string::npos)
            shown.push_back(piece);
    }
    return shown;
}

struct SAddress
{
    char const* name;
    // As typed into the address field (port 1 on 127.0.0.1: nothing listens there).
    std::string typed;
    std::string shown;
    // What must never show: the login's name and its password.
    std::vector<std::string> secrets;
    // The login and password fields.
    std::string login = {};
    std::string password = {};
};

std::vector<SAddress> const kAddresses = {
    {"plain login", "http://joe:s3cret@127.0.0.1:1", "http://127.0.0.1:1", {"joe", "s3cret"}},
    {"slash in the password", "http://joe:pa/ss@127.0.0.1:1", "http://127.0.0.1:1", {"joe", "pa/ss"}},
    {"at sign in the password", "http://joe:p@ss@127.0.0.1:1", "http://127.0.0.1:1", {"joe", "p@ss"}},
    {"query and fragment signs in the password", "http://joe:a?b#c@127.0.0.1:1", "http://127.0.0.1:1",
        {"joe", "a?b#c"}},
    {"colon and slashes in the password", "http://joe:x://y@127.0.0.1:1", "http://127.0.0.1:1", {"joe", "x://y"}},
    {"no scheme", "joe:pa/ss@127.0.0.1:1", "127.0.0.1:1", {"joe", "pa/ss"}},
    {"long password in the address", "http://joe:" + longPassword(true) + "@127.0.0.1:1", "http://127.0.0.1:1",
        {"joe", longPassword(true)}},
    {"long password with its marks spread", "http://joe:" + longPassword(false) + "@127.0.0.1:1", "http://127.0.0.1:1",
        {"joe", longPassword(false)}},
    {"long password in the address without a port", "http://joe:" + longPassword(true) + "@127.0.0.1",
        "http://127.0.0.1", {"joe", longPassword(true)}},
    {"long password in its field", "127.0.0.1:1", "127.0.0.1:1", {longPassword(true)}, "joe", longPassword(true)},
    {"no login", "http://127.0.0.1:1/path", "http://127.0.0.1:1/path", {}},
};

void PrintTo(SAddress const& address, std::ostream* out)
{
    *out << address.name;
}

class ProxyLoginTextTest : public ::testing::TestWithParam<SAddress>
{
};

TEST_P(ProxyLoginTextTest, addressIsShownWithoutItsLogin)
{
    EXPECT_EQ(thisapp::proxyAddressWithoutLogin(GetParam().typed), GetParam().shown);
}

// libcurl quotes an address it cannot read as given, login and all, and cuts its words at 255 characters, where no
// whole part of a long password is left to recognise: the check's outcome carries no piece of the login.
TEST_P(ProxyLoginTextTest, failedCheckWordsKeepTheLoginOut)
{
    NetProxy proxy;
    proxy.server = GetParam().typed;
    proxy.port = 1;
    proxy.login = GetParam().login;
    proxy.password = GetParam().password;
    thisapp::CCurlNetworkCheck check(nimbral::curl::CheckTimeouts{2000, 2000});
    thisapp::SNetworkCheckOutcome const outcome = check.check(proxy);
    ASSERT_TRUE(outcome.result.isSet());
    for (std::string const& secret : GetParam().secrets)
        EXPECT_EQ(piecesShown(outcome.transferError, secret), std::vector<std::string>()) << outcome.transferError;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, ProxyLoginTextTest, ::testing::ValuesIn(kAddresses), [](::testing::TestParamInfo<SAddress> const& info) {
        std::string name = info.param.name;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        return name;
    });

} // namespace
