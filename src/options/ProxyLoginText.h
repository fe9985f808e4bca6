#pragma once

// A proxy's address may carry a login ("http://user:password@host:port"); these keep it off the screen and out of
// the log. Everything between the scheme and the last '@' counts as login, whatever it holds ('/', '?', '#', ':'
// and '@' included): a password is never cut in two, so no part of it can pass for the host.

#include <string>

namespace thisapp {

// The address without its login: "http://user:pa/ss@proxy:3128" gives "http://proxy:3128". An address with no '@'
// after its scheme comes back as it is.
std::string proxyAddressWithoutLogin(std::string const& address);

// The text (libcurl's words about a failed check, say) with the proxy's address named without its login. Where some
// part of the password would still show (a library that cut the address elsewhere may name a piece of a password as
// the host), nothing of the text can be shown: the answer is then empty.
std::string withoutProxyLogin(std::string const& text, std::string const& address);

} // namespace thisapp
