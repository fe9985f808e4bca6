#include "options/ProxyLoginText.h"

#include <cctype>

namespace thisapp {

namespace {

bool isSchemeChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// Where the login would begin: after "scheme://" when the address starts with a scheme, else at the start. A "://"
// inside a password does not count: what comes before it is then no scheme.
std::size_t loginStart(std::string const& address)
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

// The login's place in the address, its '@' excluded; false when the address has none.
bool findLogin(std::string const& address, std::size_t& start, std::size_t& at)
{
    start = loginStart(address);
    at = address.rfind('@');
    return at != std::string::npos && at >= start;
}

void replaceAll(std::string& text, std::string const& what, std::string const& with)
{
    for (std::size_t found = text.find(what); found != std::string::npos; found = text.find(what, found + with.size()))
        text.replace(found, what.size(), with);
}

// Whether any piece of the password (its parts between the characters that may end a password or a host) is in the
// text.
bool showsPartOf(std::string const& text, std::string const& password)
{
    std::size_t begin = 0;
    while (begin <= password.size()) {
        std::size_t end = password.find_first_of(":/?#@", begin);
        if (end == std::string::npos)
            end = password.size();
        if (end > begin && text.find(password.substr(begin, end - begin)) != std::string::npos)
            return true;
        begin = end + 1;
    }
    return false;
}

} // namespace

std::string proxyAddressWithoutLogin(std::string const& address)
{
    std::size_t start = 0;
    std::size_t at = 0;
    if (!findLogin(address, start, at))
        return address;
    return address.substr(0, start) + address.substr(at + 1);
}

std::string withoutProxyLogin(std::string const& text, std::string const& address)
{
    std::size_t start = 0;
    std::size_t at = 0;
    if (!findLogin(address, start, at))
        return text;
    std::string result = text;
    replaceAll(result, address, proxyAddressWithoutLogin(address));
    // The user name is no secret; the password is everything after its first ':'.
    std::string const login = address.substr(start, at - start);
    std::size_t const colon = login.find(':');
    if (colon == std::string::npos)
        return result;
    return showsPartOf(result, login.substr(colon + 1)) ? std::string() : result;
}

} // namespace thisapp
