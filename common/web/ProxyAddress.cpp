#include "web/ProxyAddress.h"

#include <algorithm>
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

enum class EPort
{
    Named,
    // The host ends with ':' and no digits after it.
    Empty,
    None,
    // The host cannot be read; the address is left to libcurl as typed.
    Unreadable,
};

EPort portOf(std::string const& host)
{
    if (!host.empty() && host[0] == '[') {
        std::size_t const close = host.find(']');
        if (close == std::string::npos)
            return EPort::Unreadable;
        if (close + 1 == host.size())
            return EPort::None;
        if (host[close + 1] != ':')
            return EPort::Unreadable;
        return close + 2 == host.size() ? EPort::Empty : EPort::Named;
    }
    std::size_t const colons = static_cast<std::size_t>(std::count(host.begin(), host.end(), ':'));
    if (colons == 0)
        return EPort::None;
    if (colons > 1)
        return EPort::Unreadable;
    return host.back() == ':' ? EPort::Empty : EPort::Named;
}

} // namespace

SProxyAddressParts proxyAddressParts(std::string const& address)
{
    SProxyAddressParts parts;
    parts.loginStart = afterScheme(address);
    std::size_t const at = address.rfind('@');
    if (at != std::string::npos && at >= parts.loginStart)
        parts.loginEnd = at;
    parts.hostStart = parts.hasLogin() ? parts.loginEnd + 1 : parts.loginStart;
    parts.hostEnd = std::min(address.find_first_of("/?#", parts.hostStart), address.size());
    return parts;
}

bool proxyCarriesLogin(internal::NetProxy<char> const& proxy)
{
    return !proxy.login.empty() || !proxy.password.empty() || proxyAddressParts(proxy.server).hasLogin();
}

std::string proxyAddressWithPort(std::string const& address, int port)
{
    SProxyAddressParts const parts = proxyAddressParts(address);
    std::string const host = address.substr(parts.hostStart, parts.hostEnd - parts.hostStart);
    std::string const digits = std::to_string(port);
    switch (portOf(host)) {
    case EPort::None:
        return std::string(address).insert(parts.hostEnd, ":" + digits);
    case EPort::Empty:
        return std::string(address).insert(parts.hostEnd, digits);
    case EPort::Named:
    case EPort::Unreadable:
        break;
    }
    return address;
}

} // namespace nimbral::web
