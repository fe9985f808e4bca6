/*
 * Checks passwordToKey against keys assembled here from library digests. The first digest covers
 * the whole password; when the key is longer than one digest, further digests of a fixed prefix
 * plus the password are appended and the result is cut to the key length. One prefix is used for
 * the second digest, and two others alternate for the digests after it. The tests walk through
 * lengths that need zero, one and several extension steps, long and empty passwords, every
 * catalogue row's own hash, and the failure paths.
 */
#include "crypto/PasswordKey.h"

#include "crypto/AlgInfo.h"
#include "crypto/SymAlgCatalogue.h"

#include <cryptopp/keccak.h>
#include <cryptopp/sha.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace nimbral::cryptopp::internal;
using nimbral::crypto::EHash;
using nimbral::gen::Result;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Expected keys are built from the library's own digests and the derivation texts written out here, so a change
// of the stored prefixes fails these tests as it would fail every stored file.
const std::string kFirst = "QvK";
const std::string kOdd = "QvO";
const std::string kEven = "QvE";

// Digest of the text's bytes, without a terminating zero.
template <typename THash>
Bytes digest(const std::string& text)
{
    THash hash;
    Bytes out(hash.DigestSize());
    hash.CalculateDigest(out.data(), reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return out;
}

// Joins the parts and resizes to the cut; a cut beyond the joined length would pad with zeros.
Bytes concat(std::initializer_list<Bytes> parts, std::size_t cut)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    out.resize(cut);
    return out;
}

Bytes derive(std::int32_t size, EHash hash, const char* password)
{
    // Starts with one stale byte, so a key equal to the expected one shows that passwordToKey
    // replaces the content.
    Bytes key = {0xEE};
    EXPECT_EQ(passwordToKey(key, size, hash, password), Result{});
    return key;
}

const std::string kPassword = "correct horse battery staple";

} // namespace

TEST(PasswordToKey, OneDigestIsCutToTheKeyLength)
{
    // 56 of Keccak-512's 64 bytes and 10 of Keccak-224's 28: no extension step is needed when one
    // digest is long enough.
    EXPECT_EQ(
        derive(56, EHash::Sha3_512_Old, kPassword.c_str()), concat({digest<CryptoPP::Keccak_512>(kPassword)}, 56));
    EXPECT_EQ(
        derive(10, EHash::Sha3_224_Old, kPassword.c_str()), concat({digest<CryptoPP::Keccak_224>(kPassword)}, 10));
}

TEST(PasswordToKey, OneExtensionStepForA128ByteKey)
{
    // 128 bytes are exactly two 64-byte digests, so the second digest, over the first prefix and
    // the password, is used whole.
    EXPECT_EQ(derive(128, EHash::Sha3_512_Old, kPassword.c_str()),
        concat({digest<CryptoPP::Keccak_512>(kPassword), digest<CryptoPP::Keccak_512>(kFirst + kPassword)}, 128));
}

TEST(PasswordToKey, TwoExtensionStepsAreCutFrom60To56Bytes)
{
    // SHA-1 gives 20 bytes, so a 56-byte key needs three digests: 60 bytes, of which the last 4
    // are dropped.
    EXPECT_EQ(derive(56, EHash::Sha1, kPassword.c_str()),
        concat({digest<CryptoPP::SHA1>(kPassword), digest<CryptoPP::SHA1>(kFirst + kPassword),
                   digest<CryptoPP::SHA1>(kOdd + kPassword)},
            56));
}

// The first digest covers the whole password, the extension steps its first 125 bytes; odd and even steps
// alternate their prefixes after the first.
TEST(PasswordToKey, LongPasswordIsCutTo125BytesInTheExtensionSteps)
{
    std::string password;
    // 200 printable characters, starting at '!' and wrapping every 90, so the password is longer
    // than the 125-byte cut.
    for (int i = 0; i < 200; ++i)
        password += static_cast<char>('!' + i % 90);
    const std::string head = password.substr(0, 125);
    // 100 bytes take five 20-byte SHA-1 digests: the whole password, then the first, odd, even and
    // odd prefixes, each over the 125-byte head.
    EXPECT_EQ(derive(100, EHash::Sha1, password.c_str()),
        concat({digest<CryptoPP::SHA1>(password), digest<CryptoPP::SHA1>(kFirst + head),
                   digest<CryptoPP::SHA1>(kOdd + head), digest<CryptoPP::SHA1>(kEven + head),
                   digest<CryptoPP::SHA1>(kOdd + head)},
            100));

    const std::string exactly125 = password.substr(0, 125);
    // At exactly 125 bytes the extension step sees the whole password, the boundary of the cut.
    EXPECT_EQ(derive(30, EHash::Sha1, exactly125.c_str()),
        concat({digest<CryptoPP::SHA1>(exactly125), digest<CryptoPP::SHA1>(kFirst + exactly125)}, 30));
}

// Kept as files written so far expect it: the first digest of an empty password is zero bytes, while the
// extension steps hash their prefix alone.
TEST(PasswordToKey, EmptyAndNullPasswordsStartWithZeroBytes)
{
    for (const char* password : {"", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(password == nullptr ? "null" : "empty");
        // A 32-byte key from a 32-byte digest is all zero. With SHA-1, the 30-byte key is 20 zero
        // bytes plus the first 10 bytes of the digest of the first prefix alone.
        EXPECT_EQ(derive(32, EHash::Sha3_256_Old, password), Bytes(32, 0));
        EXPECT_EQ(derive(30, EHash::Sha1, password), concat({Bytes(20, 0), digest<CryptoPP::SHA1>(kFirst)}, 30));
    }
}

TEST(PasswordToKey, EveryCatalogueRowWithItsOwnHash)
{
    const nimbral::cryptopp::AlgInfo info;
    for (const nimbral::crypto::SSymAlgRow& row : nimbral::crypto::kSymAlgCatalogue) {
        SCOPED_TRACE(static_cast<int>(row.alg));
        Bytes whole;
        // The expected key comes from the hash the algorithm info assigns to the row. Only a
        // Keccak-512 row with more than 64 key bytes adds an extension step, and the one step
        // covers keys up to 128 bytes.
        switch (info.getPasswordHash(row.alg)) {
        case EHash::Sha3_224_Old:
            whole = digest<CryptoPP::Keccak_224>(kPassword);
            break;
        case EHash::Sha3_256_Old:
            whole = digest<CryptoPP::Keccak_256>(kPassword);
            break;
        case EHash::Sha3_384_Old:
            whole = digest<CryptoPP::Keccak_384>(kPassword);
            break;
        case EHash::Sha3_512_Old:
            whole = digest<CryptoPP::Keccak_512>(kPassword);
            if (row.keySize > 64)
                whole = concat({whole, digest<CryptoPP::Keccak_512>(kFirst + kPassword)}, 128);
            break;
        default:
            // FAIL ends the test, so the first row with any other hash stops it there.
            FAIL() << "unexpected password hash";
        }
        EXPECT_EQ(derive(row.keySize, info.getPasswordHash(row.alg), kPassword.c_str()),
            concat({whole}, static_cast<std::size_t>(row.keySize)));
    }
}

TEST(PasswordToKey, HashThatCannotBeComputedLeavesTheKeyEmpty)
{
    // For identifiers passwordToKey cannot compute, it returns the error pair and clears the stale
    // key rather than leaving it as it was.
    for (EHash hash : {EHash::None, EHash::Sm3, EHash::Keccak256, EHash::Sha3_256, EHash::Skein1024_1024}) {
        SCOPED_TRACE(static_cast<int>(hash));
        Bytes key = {1, 2, 3};
        EXPECT_EQ(passwordToKey(key, 32, hash, "secret"), (Result{5, 700}));
        EXPECT_TRUE(key.empty());
    }
}

TEST(PasswordToKey, ZeroOrNegativeLengthGivesAnEmptyKey)
{
    // Sizes of zero or below yield an empty key, and the call still reports success.
    for (std::int32_t size : {0, -1, -1000})
        EXPECT_TRUE(derive(size, EHash::Sha1, "secret").empty()) << size;
}
