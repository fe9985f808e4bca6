#include "web/ProxyAddress.h"

#include <cctype>

namespace nimbral::web {

namespace {

bool isSchemeChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// After "scheme://" when the address starts with a scheme, else 0. A "://" inside a password does not count: what
// comes before it is then no scheme.
std::size_t afterScheme(std::string const& address)
{
    std::size_t const separator = address.find("://");
    if (separator == std::string::npos || separator == 0 || std::isalpha(static_cast<unsigned char>(address[0])) == 0)
        return 0;
    for (std::size_t i = 0; i < separator; ++i) {
        if (!isSchemeChar(address[i]))
            return 0;
    }
    return separator + 3;
}

} // namespace

SProxyAddressParts proxyAddressParts(std::string const& address)
{
    SProxyAddressParts parts;
    parts.loginStart = afterScheme(address);
    std::size_t const at = address.rfind('@');
    if (at != std::string::npos && at >= parts.loginStart)
        parts.loginEnd = at;
    return parts;
}

bool proxyCarriesLogin(internal::NetProxy<char> const& proxy)
{
    return !proxy.login.empty() || !proxy.password.empty() || proxyAddressParts(proxy.server).hasLogin();
}

} // namespace nimbral::web
