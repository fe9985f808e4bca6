/*
 * Keeps one compile-time table of symmetric algorithms with display name, key, IV and block
 * lengths and byte order, and derives everything else from it: lookup by identifier, whether a row
 * is a stream cipher, and the password hash size. Runtime code reaches rows through findSymAlgRow.
 * Cipher templates reach them through SymAlgTraits, which rejects an unknown identifier at compile
 * time. Row order sets the index and nothing more.
 */
#pragma once

#include "crypto/AlgIds.h"

#include <cstddef>
#include <cstdint>

// The one table of symmetric algorithms. It is constexpr so that the cipher instances can take their key, IV and
// block lengths and their password hash from it at compile time.
namespace nimbral::crypto {

// One catalogue entry, with lengths in bytes.
struct SSymAlgRow
{
    ESymAlg alg;
    // Display text, also returned by symAlgName.
    const char* name;
    // From 10 (Skipjack) to 128 (Threefish-1024) bytes; passwordHashFor picks the hash from it.
    std::int32_t keySize;
    // In every block row it equals the block length; stream rows have their own lengths, from 8 to
    // 32.
    std::int32_t ivSize;
    // Zero marks a stream cipher; block rows use 8, 16, 32, 64 or 128.
    std::uint64_t blockSize; // 0 for stream ciphers
    // Only Panama is Little; every other row is NotApplicable.
    EEndianness endianness;
};

// Stream status is derived from the zero block length rather than stored, so the two cannot
// disagree. Seven rows qualify: Panama, the three Sosemanuk, both Salsa20 and XSalsa20.
constexpr bool isStreamRow(const SSymAlgRow& row)
{
    return row.blockSize == 0;
}

// clang-format off
inline constexpr SSymAlgRow kSymAlgCatalogue[] = {
    {ESymAlg::Panama,        "Panama",         32,  32,  0,   EEndianness::Little},
    {ESymAlg::Sosemanuk128,  "Sosemanuk-128",  16,  16,  0,   EEndianness::NotApplicable},
    {ESymAlg::Sosemanuk192,  "Sosemanuk-192",  24,  16,  0,   EEndianness::NotApplicable},
    {ESymAlg::Sosemanuk256,  "Sosemanuk-256",  32,  16,  0,   EEndianness::NotApplicable},
    {ESymAlg::Salsa20_128,   "Salsa20-128",    16,  8,   0,   EEndianness::NotApplicable},
    {ESymAlg::Salsa20_256,   "Salsa20-256",    32,  8,   0,   EEndianness::NotApplicable},
    {ESymAlg::XSalsa20,      "XSalsa20",       32,  24,  0,   EEndianness::NotApplicable},
    {ESymAlg::Aes128,        "AES-128",        16,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Aes192,        "AES-192",        24,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Aes256,        "AES-256",        32,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Rc6_128,       "RC6-128",        16,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Rc6_192,       "RC6-192",        24,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Rc6_256,       "RC6-256",        32,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Rc6_384,       "RC6-384",        48,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Rc6_512,       "RC6-512",        64,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Mars128,       "MARS-128",       16,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Mars192,       "MARS-192",       24,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Mars256,       "MARS-256",       32,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Mars384,       "MARS-384",       48,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Mars448,       "MARS-448",       56,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Twofish128,    "Twofish-128",    16,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Twofish192,    "Twofish-192",    24,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Twofish256,    "Twofish-256",    32,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Serpent128,    "Serpent-128",    16,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Serpent192,    "Serpent-192",    24,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Serpent256,    "Serpent-256",    32,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Cast128,       "CAST-128",       16,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Cast256,       "CAST-256",       32,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Idea,          "IDEA",           16,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::DesEde2,       "DES_EDE2",       16,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::DesEde3,       "DES_EDE3",       24,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Camellia128,   "Camellia-128",   16,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Camellia192,   "Camellia-192",   24,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Camellia256,   "Camellia-256",   32,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Seed,          "SEED",           16,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Rc5_128,       "RC5-128",        16,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Rc5_192,       "RC5-192",        24,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Rc5_256,       "RC5-256",        32,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Rc5_384,       "RC5-384",        48,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Rc5_512,       "RC5-512",        64,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Blowfish128,   "Blowfish-128",   16,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Blowfish192,   "Blowfish-192",   24,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Blowfish256,   "Blowfish-256",   32,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Blowfish384,   "Blowfish-384",   48,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Blowfish448,   "Blowfish-448",   56,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Skipjack,      "Skipjack",       10,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Shacal2_128,   "SHACAL2-128",    16,  32,  32,  EEndianness::NotApplicable},
    {ESymAlg::Shacal2_192,   "SHACAL2-192",    24,  32,  32,  EEndianness::NotApplicable},
    {ESymAlg::Shacal2_256,   "SHACAL2-256",    32,  32,  32,  EEndianness::NotApplicable},
    {ESymAlg::Shacal2_384,   "SHACAL2-384",    48,  32,  32,  EEndianness::NotApplicable},
    {ESymAlg::Shacal2_512,   "SHACAL2-512",    64,  32,  32,  EEndianness::NotApplicable},
    {ESymAlg::Tea,           "TEA",            16,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Xtea,          "XTEA",           16,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Gost28147_89,  "GOST-28147-89",  32,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Threefish256,  "Threefish-256",  32,  32,  32,  EEndianness::NotApplicable},
    {ESymAlg::Threefish512,  "Threefish-512",  64,  64,  64,  EEndianness::NotApplicable},
    {ESymAlg::Threefish1024, "Threefish-1024", 128, 128, 128, EEndianness::NotApplicable},
    {ESymAlg::Sm4,           "SM4",            16,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Aria128,       "ARIA-128",       16,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Aria192,       "ARIA-192",       24,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Aria256,       "ARIA-256",       32,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Simon64,       "SIMON-64",       16,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Simon128,      "SIMON-128",      32,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Speck64,       "SPECK-64",       16,  8,   8,   EEndianness::NotApplicable},
    {ESymAlg::Speck128,      "SPECK-128",      32,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Kalyna128,     "Kalyna-128",     16,  16,  16,  EEndianness::NotApplicable},
    {ESymAlg::Kalyna256,     "Kalyna-256",     32,  32,  32,  EEndianness::NotApplicable},
    {ESymAlg::Kalyna512,     "Kalyna-512",     64,  64,  64,  EEndianness::NotApplicable},
};
// clang-format on

inline constexpr std::size_t kSymAlgCount = sizeof(kSymAlgCatalogue) / sizeof(kSymAlgCatalogue[0]);
// Guards the count, so adding or removing a row must update this number too.
static_assert(kSymAlgCount == 68, "the catalogue has 68 algorithms");

// The position of an algorithm in the catalogue, or kSymAlgCount when it is not there.
constexpr std::size_t findSymAlgIndex(ESymAlg alg)
{
    // Linear scan in table order; with a repeated identifier only the first row would ever be
    // found.
    for (std::size_t i = 0; i < kSymAlgCount; ++i) {
        if (kSymAlgCatalogue[i].alg == alg)
            return i;
    }
    // kSymAlgCount as the not-found mark keeps the function usable in constant expressions and
    // lets callers test index < kSymAlgCount.
    return kSymAlgCount;
}

// The catalogue row of an algorithm, or nullptr when it is not in the catalogue.
constexpr const SSymAlgRow* findSymAlgRow(ESymAlg alg)
{
    const std::size_t index = findSymAlgIndex(alg);
    // The bounds test turns the not-found mark into nullptr instead of indexing one past the end.
    return index < kSymAlgCount ? &kSymAlgCatalogue[index] : nullptr;
}

// The pre-standard SHA-3 size whose digest covers the key (one digest keys the cipher; keys over 64 bytes take
// extension steps). An algorithm without a key or IV has no password hash.
constexpr EHash passwordHashFor(std::int32_t keySize, std::int32_t ivSize)
{
    // No catalogue row reaches this: the smallest key is 10 bytes (Skipjack) and the smallest IV
    // is 8.
    if (keySize < 1 || ivSize < 1)
        return EHash::None;
    // Keys of 1-28 bytes, e.g. AES-128 (16) or Skipjack (10), take the 28-byte digest and are cut
    // to length.
    if (keySize < 29)
        return EHash::Sha3_224_Old;
    // Keys of 29-32 bytes, e.g. AES-256, take the 32-byte digest exactly.
    if (keySize < 33)
        return EHash::Sha3_256_Old;
    // Keys over 48 bytes, e.g. MARS-448 (56) or RC6-512 (64), take the 64-byte digest;
    // Threefish-1024 (128) needs one more extension step.
    if (keySize > 48)
        return EHash::Sha3_512_Old;
    // What remains is 33-48 bytes, e.g. RC6-384 (48).
    return EHash::Sha3_384_Old;
}

// Compile-time view of one catalogue row for the cipher instances; an identifier outside the catalogue does not
// compile.
template <ESymAlg A>
struct SymAlgTraits
{
    // Evaluated at compile time, so the index is a constant and the lookup costs nothing at run
    // time.
    static constexpr std::size_t index = findSymAlgIndex(A);
    // Gives a readable message for an identifier outside the catalogue, instead of an error about
    // reading past the array.
    static_assert(index < kSymAlgCount, "identifier outside the catalogue");
    // A reference into the constexpr table, so every trait below reads the same row.
    static constexpr const SSymAlgRow& row = kSymAlgCatalogue[index];

    static constexpr ESymAlg alg = A;
    static constexpr std::int32_t keySize = row.keySize;
    static constexpr std::int32_t ivSize = row.ivSize;
    static constexpr std::uint64_t blockSize = row.blockSize;
    static constexpr bool isStream = isStreamRow(row);
    // Example: Aes256 gives keySize 32, ivSize 16, blockSize 16, isStream false and Sha3_256_Old.
    static constexpr EHash passwordHash = passwordHashFor(row.keySize, row.ivSize);
};

} // namespace nimbral::crypto
