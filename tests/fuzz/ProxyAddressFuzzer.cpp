// A proxy address as typed or stored and the Port field: the text handed to libcurl is the address itself, with ':'
// and the port after it only when the address holds no ':', so nothing typed is cut, moved or lost on the way.
#include "FuzzSupport.h"

#include "web/HttpChecker.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    qvfuzz::Input input(data, size);
    nimbral::web::internal::NetProxy<char> proxy;
    proxy.port = static_cast<std::int16_t>(input.u16());
    proxy.server = input.rest();
    std::string const& address = proxy.server;

    std::string const text = nimbral::curl::curlProxyText(proxy);
    if (address.find(':') != std::string::npos) {
        QV_FUZZ_CHECK(text == address);
    } else {
        std::string const port = std::to_string(proxy.port < 0 ? 80 : proxy.port);
        QV_FUZZ_CHECK(text == address + ":" + port);
    }
    return 0;
}
