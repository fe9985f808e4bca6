// A proxy address as typed or stored: its parts lie in order inside it, the login ends at its last '@', and the port
// is only ever put after the host, once: an address with the port put in names a port of its own.
#include "FuzzSupport.h"

#include "web/ProxyAddress.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    qvfuzz::Input input(data, size);
    int const port = input.u16();
    std::string const address = input.rest();

    nimbral::web::SProxyAddressParts const parts = nimbral::web::proxyAddressParts(address);
    QV_FUZZ_CHECK(parts.loginStart <= parts.hostStart && parts.hostStart <= parts.hostEnd);
    QV_FUZZ_CHECK(parts.hostEnd <= address.size());
    if (parts.hasLogin()) {
        QV_FUZZ_CHECK(parts.loginEnd >= parts.loginStart && address[parts.loginEnd] == '@');
        QV_FUZZ_CHECK(address.find('@', parts.loginEnd + 1) == std::string::npos);
        QV_FUZZ_CHECK(parts.hostStart == parts.loginEnd + 1);
    }
    QV_FUZZ_CHECK(address.find_first_of("/?#", parts.hostStart) == std::string::npos
            ? parts.hostEnd == address.size()
            : parts.hostEnd == address.find_first_of("/?#", parts.hostStart));

    std::string const withPort = nimbral::web::proxyAddressWithPort(address, port);
    if (withPort != address) {
        std::string const digits = std::to_string(port);
        std::size_t const added = withPort.size() - address.size();
        QV_FUZZ_CHECK(added == digits.size() || added == digits.size() + 1);
        QV_FUZZ_CHECK(withPort.compare(0, parts.hostEnd, address, 0, parts.hostEnd) == 0);
        QV_FUZZ_CHECK(withPort.compare(parts.hostEnd + added, std::string::npos, address, parts.hostEnd) == 0);
        QV_FUZZ_CHECK(withPort.compare(parts.hostEnd + added - digits.size(), digits.size(), digits) == 0);
        QV_FUZZ_CHECK(nimbral::web::proxyAddressWithPort(withPort, port + 1) == withPort);
        QV_FUZZ_CHECK(nimbral::web::proxyAddressParts(withPort).hasLogin() == parts.hasLogin());
    }
    return 0;
}
