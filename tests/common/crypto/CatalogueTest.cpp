/*
 * Checks the Crypto++ symmetric algorithm catalogue row by row against a table of expected rows.
 * For each id it compares the key, IV and block sizes, the cipher mode, the stream flag, the
 * endianness and the password hash, and symAlgName. Ids outside the table must give an all-empty
 * SAlgInfo, EHash::None and an empty name. The same file checks that the compile-time SymAlgTraits
 * and passwordHashFor agree with the run-time AlgInfo answers. It also checks how SymAlgCmp orders
 * (library, algorithm) pairs, the default algorithm, and the name functions for libraries, cipher
 * modes, endianness and hashes, including unnamed ids.
 */
#include "crypto/Alg.h"
#include "crypto/AlgInfo.h"
#include "crypto/Names.h"
#include "crypto/SymAlgCatalogue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

using namespace nimbral::crypto;
using nimbral::cryptopp::AlgInfo;
using symmetric::IAlgInfo;
using symmetric::SAlgInfo;

namespace {

// One expected row; the enum fields are plain ints so the table can be compared after casting.
struct SCatalogueCase
{
    int alg;
    const char* name;
    int keySize;
    int ivSize;
    std::uint64_t blockSize;
    int cipherMode;
    bool isStream;
    int endianness;
    int passwordHash;
};

// The published catalogue, row by row: id, name, key, IV, block, mode, stream, endianness, password hash.
const SCatalogueCase kCatalogue[] = {
    {50, "Panama", 32, 32, 0, 0, true, 1, 21},
    {100, "Sosemanuk-128", 16, 16, 0, 0, true, 0, 20},
    {101, "Sosemanuk-192", 24, 16, 0, 0, true, 0, 20},
    {102, "Sosemanuk-256", 32, 16, 0, 0, true, 0, 21},
    {150, "Salsa20-128", 16, 8, 0, 0, true, 0, 20},
    {151, "Salsa20-256", 32, 8, 0, 0, true, 0, 21},
    {200, "XSalsa20", 32, 24, 0, 0, true, 0, 21},
    {250, "AES-128", 16, 16, 16, 2, false, 0, 20},
    {251, "AES-192", 24, 16, 16, 2, false, 0, 20},
    {252, "AES-256", 32, 16, 16, 2, false, 0, 21},
    {300, "RC6-128", 16, 16, 16, 2, false, 0, 20},
    {301, "RC6-192", 24, 16, 16, 2, false, 0, 20},
    {302, "RC6-256", 32, 16, 16, 2, false, 0, 21},
    {303, "RC6-384", 48, 16, 16, 2, false, 0, 22},
    {304, "RC6-512", 64, 16, 16, 2, false, 0, 23},
    {350, "MARS-128", 16, 16, 16, 2, false, 0, 20},
    {351, "MARS-192", 24, 16, 16, 2, false, 0, 20},
    {352, "MARS-256", 32, 16, 16, 2, false, 0, 21},
    {353, "MARS-384", 48, 16, 16, 2, false, 0, 22},
    {354, "MARS-448", 56, 16, 16, 2, false, 0, 23},
    {400, "Twofish-128", 16, 16, 16, 2, false, 0, 20},
    {401, "Twofish-192", 24, 16, 16, 2, false, 0, 20},
    {402, "Twofish-256", 32, 16, 16, 2, false, 0, 21},
    {450, "Serpent-128", 16, 16, 16, 2, false, 0, 20},
    {451, "Serpent-192", 24, 16, 16, 2, false, 0, 20},
    {452, "Serpent-256", 32, 16, 16, 2, false, 0, 21},
    {500, "CAST-128", 16, 8, 8, 2, false, 0, 20},
    {501, "CAST-256", 32, 16, 16, 2, false, 0, 21},
    {550, "IDEA", 16, 8, 8, 2, false, 0, 20},
    {600, "DES_EDE2", 16, 8, 8, 2, false, 0, 20},
    {601, "DES_EDE3", 24, 8, 8, 2, false, 0, 20},
    {650, "Camellia-128", 16, 16, 16, 2, false, 0, 20},
    {651, "Camellia-192", 24, 16, 16, 2, false, 0, 20},
    {652, "Camellia-256", 32, 16, 16, 2, false, 0, 21},
    {700, "SEED", 16, 16, 16, 2, false, 0, 20},
    {750, "RC5-128", 16, 8, 8, 2, false, 0, 20},
    {751, "RC5-192", 24, 8, 8, 2, false, 0, 20},
    {752, "RC5-256", 32, 8, 8, 2, false, 0, 21},
    {753, "RC5-384", 48, 8, 8, 2, false, 0, 22},
    {754, "RC5-512", 64, 8, 8, 2, false, 0, 23},
    {800, "Blowfish-128", 16, 8, 8, 2, false, 0, 20},
    {801, "Blowfish-192", 24, 8, 8, 2, false, 0, 20},
    {802, "Blowfish-256", 32, 8, 8, 2, false, 0, 21},
    {803, "Blowfish-384", 48, 8, 8, 2, false, 0, 22},
    {804, "Blowfish-448", 56, 8, 8, 2, false, 0, 23},
    {850, "Skipjack", 10, 8, 8, 2, false, 0, 20},
    {900, "SHACAL2-128", 16, 32, 32, 2, false, 0, 20},
    {901, "SHACAL2-192", 24, 32, 32, 2, false, 0, 20},
    {902, "SHACAL2-256", 32, 32, 32, 2, false, 0, 21},
    {903, "SHACAL2-384", 48, 32, 32, 2, false, 0, 22},
    {904, "SHACAL2-512", 64, 32, 32, 2, false, 0, 23},
    {950, "TEA", 16, 8, 8, 2, false, 0, 20},
    {951, "XTEA", 16, 8, 8, 2, false, 0, 20},
    {1000, "GOST-28147-89", 32, 8, 8, 2, false, 0, 21},
    {1010, "Threefish-256", 32, 32, 32, 2, false, 0, 21},
    {1011, "Threefish-512", 64, 64, 64, 2, false, 0, 23},
    {1012, "Threefish-1024", 128, 128, 128, 2, false, 0, 23},
    {1020, "SM4", 16, 16, 16, 2, false, 0, 20},
    {1030, "ARIA-128", 16, 16, 16, 2, false, 0, 20},
    {1031, "ARIA-192", 24, 16, 16, 2, false, 0, 20},
    {1032, "ARIA-256", 32, 16, 16, 2, false, 0, 21},
    {1040, "SIMON-64", 16, 8, 8, 2, false, 0, 20},
    {1041, "SIMON-128", 32, 16, 16, 2, false, 0, 21},
    {1050, "SPECK-64", 16, 8, 8, 2, false, 0, 20},
    {1051, "SPECK-128", 32, 16, 16, 2, false, 0, 21},
    {1060, "Kalyna-128", 16, 16, 16, 2, false, 0, 20},
    {1061, "Kalyna-256", 32, 32, 32, 2, false, 0, 21},
    {1062, "Kalyna-512", 64, 64, 64, 2, false, 0, 23},
};

// Built on first use and shared by every test in this file.
const IAlgInfo<ECryptoLib::CryptoPP>& algInfo()
{
    static const AlgInfo info;
    return info;
}

// Expects every field of the info to be zero or empty, no password hash and no name for an id that
// is not in the catalogue.
void expectNoAlgorithm(int id)
{
    SCOPED_TRACE(id);
    const ESymAlg alg = static_cast<ESymAlg>(id);
    const SAlgInfo info = algInfo().getAlgInfo(alg);
    EXPECT_EQ(info.keySize, 0);
    EXPECT_EQ(info.ivSize, 0);
    EXPECT_EQ(info.cipherMode, ECipherMode::None);
    EXPECT_EQ(info.blockSize, 0u);
    EXPECT_EQ(info.reserved, 0u);
    EXPECT_EQ(info.endianness, EEndianness::NotApplicable);
    EXPECT_FALSE(info.isStream);
    EXPECT_EQ(algInfo().getPasswordHash(alg), EHash::None);
    EXPECT_EQ(symAlgName(alg), "");
}

} // namespace

TEST(SymAlgCatalogue, EveryRowMatchesThePublishedTable)
{
    // 68 rows; a row added to or dropped from the catalogue shows up here first.
    ASSERT_EQ(std::size(kCatalogue), 68u);
    for (const SCatalogueCase& c : kCatalogue) {
        SCOPED_TRACE(c.alg);
        const ESymAlg alg = static_cast<ESymAlg>(c.alg);
        const SAlgInfo info = algInfo().getAlgInfo(alg);
        EXPECT_EQ(info.keySize, c.keySize);
        EXPECT_EQ(info.ivSize, c.ivSize);
        EXPECT_EQ(info.blockSize, c.blockSize);
        // Mode 2 is the value the names test maps to "CBC"; every block cipher row uses it, while
        // stream ciphers use 0.
        EXPECT_EQ(info.cipherMode, static_cast<ECipherMode>(c.cipherMode));
        EXPECT_EQ(info.isStream, c.isStream);
        EXPECT_EQ(info.endianness, static_cast<EEndianness>(c.endianness));
        EXPECT_EQ(info.reserved, 0u);
        // The hash column uses ids 20 to 23, which the names test maps to SHA3-224-Old through
        // SHA3-512-Old and which follow the key size.
        EXPECT_EQ(algInfo().getPasswordHash(alg), static_cast<EHash>(c.passwordHash));
        EXPECT_EQ(symAlgName(alg), c.name);
    }
}

TEST(SymAlgCatalogue, HoldsNoIdentifierBeyondThePublishedTable)
{
    std::set<int> published;
    for (const SCatalogueCase& c : kCatalogue)
        published.insert(c.alg);
    // Scans every id from -5 to 2100, covering the gaps between the table's blocks of 50 and the
    // range past its last id.
    for (int id = -5; id <= 2100; ++id) {
        if (published.count(id) == 0)
            expectNoAlgorithm(id);
    }
}

TEST(SymAlgCatalogue, BoundariesHaveNoAlgorithm)
{
    // 49 and 1063 sit just outside the first and last ids; INT_MIN and INT_MAX test the extremes
    // of the cast.
    for (int id : {0, 49, 1063, -1, INT_MIN, INT_MAX})
        expectNoAlgorithm(id);
}

TEST(SymAlgCatalogue, CompileTimeTraitsAgreeWithTheRunTimeAnswers)
{
    using Blowfish448 = SymAlgTraits<ESymAlg::Blowfish448>;
    // static_assert makes the traits checks fail the build rather than the test run.
    static_assert(Blowfish448::keySize == 56 && Blowfish448::ivSize == 8 && Blowfish448::blockSize == 8);
    static_assert(Blowfish448::passwordHash == EHash::Sha3_512_Old && !Blowfish448::isStream);
    using Threefish1024 = SymAlgTraits<ESymAlg::Threefish1024>;
    static_assert(Threefish1024::keySize == 128 && Threefish1024::passwordHash == EHash::Sha3_512_Old);
    using Panama = SymAlgTraits<ESymAlg::Panama>;
    static_assert(Panama::isStream && Panama::blockSize == 0 && Panama::passwordHash == EHash::Sha3_256_Old);
    // Skipjack's 10-byte key is the only row below 16 bytes, and it still maps to the smallest
    // hash.
    static_assert(SymAlgTraits<ESymAlg::Skipjack>::passwordHash == EHash::Sha3_224_Old);

    for (const SSymAlgRow& row : kSymAlgCatalogue) {
        SCOPED_TRACE(static_cast<int>(row.alg));
        // The constexpr helper and the run-time answer must agree for every row, given only the
        // key and IV sizes.
        EXPECT_EQ(passwordHashFor(row.keySize, row.ivSize), algInfo().getPasswordHash(row.alg));
    }
}

// getPasswordHash must ask getAlgInfo through the interface; this also reaches key lengths the table lacks.
TEST(SymAlgCatalogue, PasswordHashFollowsTheKeyLengthThresholds)
{
    struct SFixedInfo : AlgInfo
    {
        // Changed before each call below, so one object answers every case.
        int keySize = 0;
        int ivSize = 8;
        SAlgInfo getAlgInfo(ESymAlg) const override
        {
            SAlgInfo info;
            info.keySize = keySize;
            info.ivSize = ivSize;
            return info;
        }
    };
    const struct
    {
        int keySize;
        int ivSize;
        EHash expected;
    } cases[] = {
        {1, 8, EHash::Sha3_224_Old},
        {10, 8, EHash::Sha3_224_Old},
        {28, 8, EHash::Sha3_224_Old},
        {29, 8, EHash::Sha3_256_Old},
        {32, 8, EHash::Sha3_256_Old},
        {33, 8, EHash::Sha3_384_Old},
        {48, 8, EHash::Sha3_384_Old},
        {49, 8, EHash::Sha3_512_Old},
        {128, 8, EHash::Sha3_512_Old},
        {0, 8, EHash::None},
        {-1, 8, EHash::None},
        {16, 0, EHash::None},
        {16, -4, EHash::None},
    };
    SFixedInfo fixed;
    // Called through the interface reference so that getPasswordHash reaches the overridden
    // getAlgInfo.
    const IAlgInfo<ECryptoLib::CryptoPP>& info = fixed;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.keySize << ", iv " << c.ivSize);
        fixed.keySize = c.keySize;
        fixed.ivSize = c.ivSize;
        // The algorithm passed is ignored by the override; only the fixed sizes matter.
        EXPECT_EQ(info.getPasswordHash(ESymAlg::Aes128), c.expected);
    }
}

TEST(SymAlgCmp, OrdersByAlgorithmThenLibrary)
{
    using SAlg = internal::SAlg<ESymAlg>;
    // Listed out of order; the set must come back sorted by algorithm first and library second.
    const std::set<SAlg, SymAlgCmp> algs = {
        {ECryptoLib::CryptoPP, ESymAlg::Blowfish448},
        {ECryptoLib::CryptoPP, ESymAlg::Aes128},
        {ECryptoLib::Botan, ESymAlg::Aes128},
    };
    // Crypto++ (library id 1) comes before Botan (id 10) for the same algorithm, and AES-128 comes
    // before Blowfish-448.
    const std::vector<SAlg> expected = {
        {ECryptoLib::CryptoPP, ESymAlg::Aes128},
        {ECryptoLib::Botan, ESymAlg::Aes128},
        {ECryptoLib::CryptoPP, ESymAlg::Blowfish448},
    };
    EXPECT_EQ(std::vector<SAlg>(algs.begin(), algs.end()), expected);

    // Signed comparison: a negative library id sorts first.
    const SymAlgCmp less;
    EXPECT_TRUE(less({static_cast<ECryptoLib>(-1), ESymAlg::Aes128}, {ECryptoLib::CryptoPP, ESymAlg::Aes128}));
    // Equal pairs are not less than each other, as a strict weak order requires.
    EXPECT_FALSE(less({ECryptoLib::CryptoPP, ESymAlg::Aes128}, {ECryptoLib::CryptoPP, ESymAlg::Aes128}));
}

TEST(SymAlgCmp, DefaultAlgorithmIsAes256OfCryptoPP)
{
    EXPECT_EQ(kDefaultSymAlg.lib, ECryptoLib::CryptoPP);
    // 252 is the AES-256 row of the catalogue.
    EXPECT_EQ(static_cast<int>(kDefaultSymAlg.alg), 252);
}

TEST(Names, CryptoLibCipherModeAndEndianness)
{
    // Named ids are followed by neighbouring unnamed ones (0, 2, -1, 301), which must give an
    // empty name.
    const std::pair<int, const char*> libs[] = {{1, "Crypto++"}, {10, "Botan"}, {20, "OpenSSL"},
        {100, "Microsoft-CryptoAPI"}, {200, "Nimbral"}, {300, "Skein"}, {0, ""}, {2, ""}, {-1, ""}, {301, ""}};
    for (const auto& [id, text] : libs)
        EXPECT_EQ(cryptoLibName(static_cast<ECryptoLib>(id)), text) << id;

    const std::pair<int, const char*> modes[]
        = {{0, ""}, {1, "ECB"}, {2, "CBC"}, {3, "CTS"}, {4, "CFB"}, {5, "OFB"}, {6, "CTR"}, {7, ""}, {-1, ""}};
    for (const auto& [id, text] : modes)
        EXPECT_EQ(cipherModeName(static_cast<ECipherMode>(id)), text) << id;

    const std::pair<int, const char*> orders[] = {{0, ""}, {1, "Little-endian"}, {2, "Big-endian"}, {3, ""}};
    for (const auto& [id, text] : orders)
        EXPECT_EQ(endiannessName(static_cast<EEndianness>(id)), text) << id;
}

TEST(Names, HashNamesAndTheGapsBetweenThem)
{
    // Every named hash id; the loop below requires all other ids from -2 to 1000 to have an empty
    // name.
    const std::pair<int, const char*> hashes[] = {
        {1, "SHA1"},
        {10, "SHA-224"},
        {11, "SHA-256"},
        {12, "SHA-384"},
        {13, "SHA-512"},
        {20, "SHA3-224-Old"},
        {21, "SHA3-256-Old"},
        {22, "SHA3-384-Old"},
        {23, "SHA3-512-Old"},
        {30, "Tiger-192"},
        {40, "Whirlpool"},
        {50, "RIPEMD-128"},
        {51, "RIPEMD-160"},
        {52, "RIPEMD-256"},
        {53, "RIPEMD-320"},
        {60, "SM3"},
        {65, "Keccak-224"},
        {66, "Keccak-256"},
        {67, "Keccak-384"},
        {68, "Keccak-512"},
        {70, "SHA3-224"},
        {71, "SHA3-256"},
        {72, "SHA3-384"},
        {73, "SHA3-512"},
        {100, "Skein256-224"},
        {101, "Skein256-256"},
        {102, "Skein512-224"},
        {103, "Skein512-256"},
        {104, "Skein512-384"},
        {105, "Skein512-512"},
        {106, "Skein1024-224"},
        {107, "Skein1024-256"},
        {108, "Skein1024-384"},
        {109, "Skein1024-512"},
        {110, "Skein1024-1024"},
        {300, "MD2"},
        {301, "MD4"},
        {303, "MD5"},
        {304, "Panama"},
        {400, "Adler32"},
        {401, "CRC32"},
    };
    std::set<int> named;
    for (const auto& [id, text] : hashes) {
        EXPECT_EQ(hashName(static_cast<EHash>(id)), text) << id;
        named.insert(id);
    }
    for (int id = -2; id <= 1000; ++id) {
        if (named.count(id) == 0) {
            EXPECT_EQ(hashName(static_cast<EHash>(id)), "") << id;
        }
    }
    // 302 lies between the named ids 301 and 303, and is checked again on its own.
    EXPECT_EQ(hashName(static_cast<EHash>(302)), "");
}
