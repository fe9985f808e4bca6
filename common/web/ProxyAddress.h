#pragma once

// How a proxy address typed by the user is read: "[scheme://][login@]host[:port][/rest]". The login is everything
// between the scheme and the last '@', whatever it holds ('/', '?', '#', ':' and '@' included): a password is never
// cut in two, so no part of it can pass for the host. The host is an IPv6 literal in brackets ("[::1]") or a name
// or IPv4 address; the port is what follows the host's ':'.

#include "web/NetProxy.h"

#include <cstddef>
#include <string>

namespace nimbral::web {

// Where the parts of an address lie, as offsets into it.
struct SProxyAddressParts
{
    // After "scheme://"; 0 without a scheme.
    std::size_t loginStart = 0;
    // The '@' that ends the login; std::string::npos when the address carries none. The host follows it.
    std::size_t loginEnd = std::string::npos;

    bool hasLogin() const { return loginEnd != std::string::npos; }
};

SProxyAddressParts proxyAddressParts(std::string const& address);

// Whether the proxy hands libcurl a login: a user name or password in their fields or written into the address.
bool proxyCarriesLogin(internal::NetProxy<char> const& proxy);

} // namespace nimbral::web
