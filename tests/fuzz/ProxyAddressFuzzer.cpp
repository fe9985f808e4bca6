// A proxy address as typed or stored: its parts lie in order inside it and the login ends at its last '@'. The text
// handed to libcurl is the address itself, with ':' and the port after it only when the address holds no ':', and
// its login stays the one typed, so the verdict that leaves the login out names the address libcurl was given.
#include "FuzzSupport.h"

#include "web/HttpChecker.h"
#include "web/ProxyAddress.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    qvfuzz::Input input(data, size);
    nimbral::web::internal::NetProxy<char> proxy;
    proxy.port = static_cast<std::int16_t>(input.u16());
    proxy.server = input.rest();
    std::string const& address = proxy.server;

    nimbral::web::SProxyAddressParts const parts = nimbral::web::proxyAddressParts(address);
    QV_FUZZ_CHECK(parts.loginStart <= address.size());
    if (parts.hasLogin()) {
        QV_FUZZ_CHECK(parts.loginEnd >= parts.loginStart && address[parts.loginEnd] == '@');
        QV_FUZZ_CHECK(address.find('@', parts.loginEnd + 1) == std::string::npos);
    }

    std::string const text = nimbral::curl::curlProxyText(proxy);
    if (address.find(':') != std::string::npos) {
        QV_FUZZ_CHECK(text == address);
    } else {
        std::string const port = std::to_string(proxy.port < 0 ? 80 : proxy.port);
        QV_FUZZ_CHECK(text == address + ":" + port);
    }
    nimbral::web::SProxyAddressParts const textParts = nimbral::web::proxyAddressParts(text);
    QV_FUZZ_CHECK(textParts.hasLogin() == parts.hasLogin());
    if (parts.hasLogin()) {
        QV_FUZZ_CHECK(textParts.loginStart == parts.loginStart && textParts.loginEnd == parts.loginEnd);
    }
    return 0;
}
