#include "options/ProxyLoginText.h"

#include "web/ProxyAddress.h"

namespace thisapp {

std::string proxyAddressWithoutLogin(std::string const& address)
{
    nimbral::web::SProxyAddressParts const parts = nimbral::web::proxyAddressParts(address);
    if (!parts.hasLogin())
        return address;
    return address.substr(0, parts.loginStart) + address.substr(parts.loginEnd + 1);
}

} // namespace thisapp
