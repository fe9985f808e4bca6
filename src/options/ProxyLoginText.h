#pragma once

// A proxy's address may carry a login ("http://user:password@host:port"); this keeps it off the screen. Everything
// between the scheme and the last '@' counts as login (web/ProxyAddress.h), whatever it holds: a password is never
// cut in two, so no part of it can pass for the host. libcurl's own words about a check through a proxy with a
// login are never kept at all (nimbral::curl::HttpChecker::errorText).

#include <string>

namespace thisapp {

// The address without its login: "http://user:pa/ss@proxy:3128" gives "http://proxy:3128". An address with no '@'
// after its scheme comes back as it is.
std::string proxyAddressWithoutLogin(std::string const& address);

} // namespace thisapp
