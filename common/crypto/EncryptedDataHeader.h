#pragma once

#include "err/Result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The encrypted file is E(header || plaintext || zero fill to the block length), one cipher stream with no clear
// part. The 56-byte header lets the decryptor detect a wrong key and learn the exact plaintext length.
namespace nimbral::cryptopp::internal {

inline constexpr std::size_t kEncryptedDataHeaderSize = 56;
inline constexpr std::uint16_t kEncryptedDataHeaderVersion = 2;
inline constexpr std::size_t kHeaderCheckValueSize = 32;
inline constexpr std::size_t kHeaderRandomBytesSize = 6;

// The header as it is laid out on a little-endian host. Use encode/decode below to move it to and from file bytes:
// they write the little-endian form on any host.
struct SEncryptedDataHeader
{
    std::uint16_t version = 0; // offset 0; not checked when reading
    std::uint8_t checkValue[kHeaderCheckValueSize] = {}; // offset 2
    std::uint8_t reserved1[6] = {}; // offset 34
    std::uint64_t dataSize = 0; // offset 40: plaintext length
    std::uint8_t randomBytes[kHeaderRandomBytesSize] = {}; // offset 48; never read back
    std::uint8_t reserved2[2] = {}; // offset 54
};
static_assert(sizeof(SEncryptedDataHeader) == kEncryptedDataHeaderSize, "the header is 56 bytes");

void encodeEncryptedDataHeader(const SEncryptedDataHeader& header, std::uint8_t* out);
SEncryptedDataHeader decodeEncryptedDataHeader(const std::uint8_t* in);

// Keccak-256 (pre-standard SHA-3) of a 256-byte block: the algorithm id (u32 LE), the plaintext length (u64 LE),
// the program's fixed check text, zeros. The key and the data take no part: after deciphering with a wrong key the
// header is noise and the recomputed value does not match.
// {5,6} for a null output; {53, error type, 5,4002} or {53,6, 5,4002} when hashing throws.
gen::Result2 calcHeaderCheckValue(std::uint8_t* checkValue, std::uint32_t symAlg, std::uint64_t dataSize);

// Six bytes from the system's random source (fillFromSystem, SystemRandomLinux.h), so that two encryptions of one file
// differ even within one second; no process-wide generator is seeded or drawn from. They only vary the ciphertext and
// nothing reads them back. 0, or the errno where the system gives none.
int fillHeaderRandomBytes(SEncryptedDataHeader& header);

// A header for symAlg and dataSize: version 2, the check value, zero random bytes unless asked for.
// A check value failure is returned and the header must not be written; so is a random source that gives nothing:
// {{3, errno}, codes::EncryptionException} (CryptoCodes.h).
gen::Result2 buildEncryptedDataHeader(
    SEncryptedDataHeader& header, std::uint32_t symAlg, std::uint64_t dataSize, bool randomBytes);

// Checks a deciphered header for symAlg against the whole encrypted input length:
// {5,4003} check value differs (wrong key, IV or algorithm, damaged data), {5,4005} input shorter than the header
// and the plaintext it announces, or the check value computation's failure.
gen::Result2 checkEncryptedDataHeader(
    const SEncryptedDataHeader& header, std::uint32_t symAlg, std::uint64_t inputLength);

// The IV of the password and key-only entries: ivSize zero bytes.
template <std::size_t IvSize>
void makeZeroIv(std::vector<std::uint8_t>& iv)
{
    iv.clear();
    iv.resize(IvSize, 0);
}

} // namespace nimbral::cryptopp::internal
