/*
 * Checks that calcHash picks the right library hash class for each identifier, what it writes for
 * empty or absent data, and that it refuses identifiers it can name but not compute. A table of
 * identifiers, each with its digest length and a reference function built on the library class,
 * drives the main tests, and hashDigestSize is compared against the same lengths. Digest vectors
 * start out holding stale bytes, so a successful call must replace their content rather than
 * append to it.
 */
#include "crypto/Hash.h"

#include <cryptopp/adler32.h>
#include <cryptopp/crc.h>
#include <cryptopp/keccak.h>
#include <cryptopp/md2.h>
#include <cryptopp/md4.h>
#include <cryptopp/md5.h>
#include <cryptopp/panama.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/sha.h>
#include <cryptopp/tiger.h>
#include <cryptopp/whrlpool.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace nimbral::cryptopp::internal;
using nimbral::crypto::EHash;
using nimbral::gen::Result;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Digest of the data by the library class alone, the independent value that calcHash must equal.
template <typename THash>
Bytes reference(const Bytes& data)
{
    THash hash;
    Bytes out(hash.DigestSize());
    hash.CalculateDigest(out.data(), data.data(), data.size());
    return out;
}

// One computable identifier, with its expected digest length in bytes and its library reference.
struct SComputableCase
{
    EHash hash;
    std::size_t size;
    std::function<Bytes(const Bytes&)> reference;
};

// Each identifier against the library class it must select; the old SHA-3 family against the library's Keccak.
const std::vector<SComputableCase>& computableCases()
{
    // Built on first use and kept for the whole run. The lengths must equal both the size calcHash
    // writes and hashDigestSize.
    static const std::vector<SComputableCase> cases = {
        {EHash::Sha1, 20, reference<CryptoPP::SHA1>},
        {EHash::Sha224, 28, reference<CryptoPP::SHA224>},
        {EHash::Sha256, 32, reference<CryptoPP::SHA256>},
        {EHash::Sha384, 48, reference<CryptoPP::SHA384>},
        {EHash::Sha512, 64, reference<CryptoPP::SHA512>},
        {EHash::Sha3_224_Old, 28, reference<CryptoPP::Keccak_224>},
        {EHash::Sha3_256_Old, 32, reference<CryptoPP::Keccak_256>},
        {EHash::Sha3_384_Old, 48, reference<CryptoPP::Keccak_384>},
        {EHash::Sha3_512_Old, 64, reference<CryptoPP::Keccak_512>},
        {EHash::Tiger192, 24, reference<CryptoPP::Tiger>},
        {EHash::Whirlpool, 64, reference<CryptoPP::Whirlpool>},
        {EHash::Ripemd128, 16, reference<CryptoPP::RIPEMD128>},
        {EHash::Ripemd160, 20, reference<CryptoPP::RIPEMD160>},
        {EHash::Ripemd256, 32, reference<CryptoPP::RIPEMD256>},
        {EHash::Ripemd320, 40, reference<CryptoPP::RIPEMD320>},
        {EHash::Md2, 16, reference<CryptoPP::Weak::MD2>},
        {EHash::Md4, 16, reference<CryptoPP::Weak::MD4>},
        {EHash::Md5, 16, reference<CryptoPP::Weak::MD5>},
        {EHash::Panama, 32, reference<CryptoPP::Weak::PanamaHash<CryptoPP::LittleEndian>>},
        {EHash::Adler32, 4, reference<CryptoPP::Adler32>},
        {EHash::Crc32, 4, reference<CryptoPP::CRC32>},
    };
    return cases;
}

const Bytes kAbc = {'a', 'b', 'c'};

} // namespace

TEST(CalcHash, EveryComputableHashSelectsItsClass)
{
    for (const SComputableCase& c : computableCases()) {
        SCOPED_TRACE(static_cast<int>(c.hash));
        // A one-byte vector with a marker value: a result equal to the reference shows the old
        // byte was dropped, not kept in front.
        Bytes digest = {0xAA};
        EXPECT_EQ(calcHash(digest, c.hash, kAbc.data(), static_cast<std::int32_t>(kAbc.size())), Result{});
        EXPECT_EQ(digest, c.reference(kAbc));
        EXPECT_EQ(digest.size(), c.size);
        EXPECT_EQ(hashDigestSize(c.hash), static_cast<std::int32_t>(c.size));
    }
}

TEST(CalcHash, KnownAnswerForSha1)
{
    Bytes digest;
    ASSERT_EQ(calcHash(digest, EHash::Sha1, kAbc.data(), 3), Result{});
    // A fixed digest of "abc" written out, so a wrong reference class in the table cannot hide a
    // wrong selection for this identifier.
    const Bytes expected = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e, 0x25, 0x71, 0x78, 0x50, 0xc2,
        0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
    EXPECT_EQ(digest, expected);
}

// Stored password keys rely on this: no data hashes to zero bytes, not to the digest of the empty text.
TEST(CalcHash, NoDataGivesZeroBytesOfTheDigestLength)
{
    for (const SComputableCase& c : computableCases()) {
        SCOPED_TRACE(static_cast<int>(c.hash));
        // Zero and negative lengths are both treated as no data.
        for (std::int32_t length : {0, -1, -100}) {
            Bytes digest = {1, 2, 3};
            EXPECT_EQ(calcHash(digest, c.hash, kAbc.data(), length), Result{});
            EXPECT_EQ(digest, Bytes(c.size, 0));
        }
        Bytes digest = {1, 2, 3};
        // A null pointer counts as no data even with a positive length.
        EXPECT_EQ(calcHash(digest, c.hash, nullptr, 3), Result{});
        EXPECT_EQ(digest, Bytes(c.size, 0));
    }
}

TEST(CalcHash, NamedButNotComputableHashesAreRejected)
{
    // Pairs of identifier and digest length: hashDigestSize knows these lengths, yet calcHash
    // returns the error pair and leaves the vector as it was.
    const std::pair<int, int> lengthOnly[] = {{60, 32}, {65, 28}, {66, 32}, {67, 48}, {68, 64}, {70, 28}, {71, 32},
        {72, 48}, {73, 64}, {100, 28}, {101, 32}, {102, 28}, {103, 32}, {104, 48}, {105, 64}, {106, 28}, {107, 32},
        {108, 48}, {109, 64}, {110, 128}};
    for (const auto& [id, size] : lengthOnly) {
        SCOPED_TRACE(id);
        Bytes digest = {7, 7};
        EXPECT_EQ(calcHash(digest, static_cast<EHash>(id), kAbc.data(), 3), (Result{5, 700}));
        EXPECT_EQ(digest, (Bytes{7, 7}));
        EXPECT_EQ(hashDigestSize(static_cast<EHash>(id)), size);
    }
    // Identifiers with no known length: hashDigestSize gives 0, and calcHash refuses them the same
    // way.
    for (int id : {0, 2, 302, 402, -1}) {
        SCOPED_TRACE(id);
        Bytes digest = {7, 7};
        EXPECT_EQ(calcHash(digest, static_cast<EHash>(id), kAbc.data(), 3), (Result{5, 700}));
        EXPECT_EQ(digest, (Bytes{7, 7}));
        EXPECT_EQ(hashDigestSize(static_cast<EHash>(id)), 0);
    }
}
