// The 56-byte header: decoding reads the fields where the format puts them, encoding gives the bytes back
// (reserved bytes zero), the check value is the Keccak-256 of its defined block, and the check accepts
// exactly a matching check value with enough input behind it.
//
// Layout: algorithm identifier (4 bytes), input length (8 bytes), flags (bit 0: put the right check value
// in), then the header bytes (zero-filled to 56).
#include "DecryptSupport.h"
#include "FuzzSupport.h"

#include "crypto/EncryptedDataHeader.h"

#include <cstring>

namespace {

using nimbral::cryptopp::internal::kEncryptedDataHeaderSize;

std::uint64_t littleEndian(std::string const& bytes, std::size_t offset, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes[offset + i])) << (8 * i);
    return value;
}

std::string encoded(nimbral::cryptopp::internal::SEncryptedDataHeader const& header)
{
    std::string bytes(kEncryptedDataHeaderSize, '\0');
    nimbral::cryptopp::internal::encodeEncryptedDataHeader(header, reinterpret_cast<std::uint8_t*>(bytes.data()));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace nimbral::cryptopp::internal;
    qvfuzz::Input input(data, size);
    auto const symAlg = static_cast<std::uint32_t>(input.u16() | (input.u16() << 16));
    auto const alg = static_cast<nimbral::crypto::ESymAlg>(symAlg);
    std::uint64_t const inputLength = input.u64();
    bool const rightCheckValue = (input.byte() & 1) != 0;
    std::string bytes = input.bytes(kEncryptedDataHeaderSize);
    bytes.resize(kEncryptedDataHeaderSize, '\0');
    std::uint64_t const dataSize = littleEndian(bytes, 40, 8);
    std::string const checkValue = qvfuzz::referenceCheckValue(alg, dataSize);
    if (rightCheckValue)
        bytes.replace(2, 32, checkValue);

    SEncryptedDataHeader const header = decodeEncryptedDataHeader(reinterpret_cast<std::uint8_t const*>(bytes.data()));
    QV_FUZZ_CHECK(header.version == littleEndian(bytes, 0, 2));
    QV_FUZZ_CHECK(std::memcmp(header.checkValue, bytes.data() + 2, 32) == 0);
    QV_FUZZ_CHECK(header.dataSize == dataSize);
    QV_FUZZ_CHECK(std::memcmp(header.randomBytes, bytes.data() + 48, 6) == 0);

    std::string withoutReserved = bytes;
    withoutReserved.replace(34, 6, 6, '\0');
    withoutReserved.replace(54, 2, 2, '\0');
    QV_FUZZ_CHECK(encoded(header) == withoutReserved);

    std::uint8_t computed[32] = {};
    QV_FUZZ_CHECK(calcHeaderCheckValue(computed, symAlg, dataSize).isOk());
    QV_FUZZ_CHECK(std::memcmp(computed, checkValue.data(), 32) == 0);

    bool const matches = bytes.compare(2, 32, checkValue) == 0;
    bool const longEnough
        = inputLength >= kEncryptedDataHeaderSize && inputLength - kEncryptedDataHeaderSize >= dataSize;
    nimbral::gen::Result const expected = !matches ? nimbral::gen::Result{5, 4003}
        : !longEnough                              ? nimbral::gen::Result{5, 4005}
                                                   : nimbral::gen::Result{};
    QV_FUZZ_CHECK(checkEncryptedDataHeader(header, symAlg, inputLength).primary == expected);

    SEncryptedDataHeader built;
    QV_FUZZ_CHECK(buildEncryptedDataHeader(built, symAlg, dataSize, false).isOk());
    std::string builtBytes(kEncryptedDataHeaderSize, '\0');
    builtBytes[0] = 2;
    builtBytes.replace(2, 32, checkValue);
    builtBytes.replace(40, 8, bytes, 40, 8);
    QV_FUZZ_CHECK(encoded(built) == builtBytes);
    return 0;
}
