/*
 * Moves the 56-byte header between its struct and file bytes field by field, and computes and
 * checks the value that shows a header was deciphered with the right key. Building resets the
 * header, computes the check value from the algorithm id and plaintext length, then optionally
 * fills the random bytes. Checking recomputes that value from the stored length and compares it
 * before testing the input length. The file form depends neither on host byte order nor on struct
 * padding.
 */
#include "crypto/EncryptedDataHeader.h"

#include "crypto/CryptoCodes.h"
#include "crypto/SHA3_1.h"
#include "crypto/StoredFormatConstants.h"
#include "crypto/SystemRandomLinux.h"

#include <cstring>

namespace nimbral::cryptopp::internal {

namespace {

// Fixed size of the hashed block; everything after the id, the length and the check text stays
// zero.
constexpr std::size_t kCheckBlockSize = 256;
constexpr std::size_t kVersionOffset = 0;
constexpr std::size_t kCheckValueOffset = 2;
constexpr std::size_t kDataSizeOffset = 40;
constexpr std::size_t kRandomBytesOffset = 48;

// Lowest byte first: the uint16 value 0x0102 is written as 02 01.
template <typename T>
void putLittleEndian(std::uint8_t* out, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <typename T>
T getLittleEndian(const std::uint8_t* in)
{
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(in[i]) << (8 * i);
    return value;
}

} // namespace

void encodeEncryptedDataHeader(const SEncryptedDataHeader& header, std::uint8_t* out)
{
    // Zeroing first makes both reserved areas zero in the output, whatever the struct holds there.
    std::memset(out, 0, kEncryptedDataHeaderSize);
    putLittleEndian(out + kVersionOffset, header.version);
    std::memcpy(out + kCheckValueOffset, header.checkValue, kHeaderCheckValueSize);
    putLittleEndian(out + kDataSizeOffset, header.dataSize);
    std::memcpy(out + kRandomBytesOffset, header.randomBytes, kHeaderRandomBytesSize);
}

// The reserved areas are not read and keep their zero defaults.
SEncryptedDataHeader decodeEncryptedDataHeader(const std::uint8_t* in)
{
    SEncryptedDataHeader header;
    header.version = getLittleEndian<std::uint16_t>(in + kVersionOffset);
    std::memcpy(header.checkValue, in + kCheckValueOffset, kHeaderCheckValueSize);
    header.dataSize = getLittleEndian<std::uint64_t>(in + kDataSizeOffset);
    std::memcpy(header.randomBytes, in + kRandomBytesOffset, kHeaderRandomBytesSize);
    return header;
}

gen::Result2 calcHeaderCheckValue(std::uint8_t* checkValue, std::uint32_t symAlg, std::uint64_t dataSize)
{
    if (checkValue == nullptr)
        return {{5, 6}, {}};
    // Layout: id at bytes 0-3, length at 4-11, check text from 12, the rest zero.
    std::uint8_t block[kCheckBlockSize] = {};
    putLittleEndian(block, symAlg);
    putLittleEndian(block + 4, dataSize);
    std::memcpy(block + 12, kHeaderCheckText, kHeaderCheckTextSize);
    try {
        CryptoPP::SHA3_256_1 hash;
        hash.CalculateDigest(checkValue, block, sizeof(block));
    } catch (const CryptoPP::Exception& e) {
        return {{53, static_cast<std::int32_t>(e.GetErrorType())}, {5, 4002}};
    } catch (...) {
        return {{53, 6}, {5, 4002}};
    }
    return {};
}

int fillHeaderRandomBytes(SEncryptedDataHeader& header)
{
    // Six bytes once per file: read straight from the system, with no generator of our own to seed first.
    return crypto::fillFromSystem(header.randomBytes, kHeaderRandomBytesSize);
}

gen::Result2 buildEncryptedDataHeader(
    SEncryptedDataHeader& header, std::uint32_t symAlg, std::uint64_t dataSize, bool randomBytes)
{
    // A failure leaves a reset header, because version and length are set only after the check
    // value succeeds.
    header = SEncryptedDataHeader();
    const gen::Result2 r = calcHeaderCheckValue(header.checkValue, symAlg, dataSize);
    if (r.isSet())
        return r;
    header.version = kEncryptedDataHeaderVersion;
    header.dataSize = dataSize;
    // Without randomBytes the six bytes stay zero, so equal inputs give equal headers.
    const int err = randomBytes ? fillHeaderRandomBytes(header) : 0;
    if (err != 0)
        return {gen::errnoResult(err), crypto::codes::EncryptionException};
    return {};
}

// Example: inputLength 100 leaves 44 bytes after the header, so a dataSize of 40 passes and 50
// fails with {5,4005}.
gen::Result2 checkEncryptedDataHeader(
    const SEncryptedDataHeader& header, std::uint32_t symAlg, std::uint64_t inputLength)
{
    std::uint8_t expected[kHeaderCheckValueSize];
    const gen::Result2 r = calcHeaderCheckValue(expected, symAlg, header.dataSize);
    if (r.isSet())
        return r;
    if (std::memcmp(expected, header.checkValue, kHeaderCheckValueSize) != 0)
        return {{5, 4003}, {}};
    // Compared without adding, so that a huge announced length cannot wrap around.
    if (inputLength < kEncryptedDataHeaderSize || inputLength - kEncryptedDataHeaderSize < header.dataSize)
        return {{5, 4005}, {}};
    return {};
}

} // namespace nimbral::cryptopp::internal
