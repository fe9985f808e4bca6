/*
 * Tests the WideKeyRc6 cipher type against three yardsticks: the published RC6 vectors of
 * rc6val.dat, the library's own RC6 in CBC mode for 16, 24 and 32-byte keys, and a reference RC6
 * for wider keys. The reference is first checked against the same vectors, so its answers can be
 * trusted for keys no vector covers. Every test draws its bytes from a fixed-seed generator, so
 * each run repeats the same keys and data. The last test pins the accepted key length at 255 bytes
 * and checks that 256 bytes are refused.
 */
#include "crypto/engine/ciphers/WideKeyRc6.h"

#include "CryptoppTestFiles.h"
#include "ReferenceRc.h"

#include <cryptopp/modes.h>
#include <cryptopp/rc6.h>

#include <gtest/gtest.h>

#include <random>

using nimbral::cryptopp::internal::WideKeyRc6;
using qvtest::Bytes;

namespace {

// Each byte is the low 8 bits of one mt19937 draw, so a given seed yields the same bytes on every
// run.
Bytes randomBytes(std::size_t n, std::mt19937& rng)
{
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

// Mode is any type with SetKeyWithIV and ProcessData. The output has the input's length, so
// callers pass whole 16-byte blocks (9 or 33 of them) and no padding is involved.
template <class Mode>
Bytes runCbc(const Bytes& key, const Bytes& iv, const Bytes& in)
{
    Mode mode;
    mode.SetKeyWithIV(key.data(), key.size(), iv.data(), iv.size());
    Bytes out(in.size());
    mode.ProcessData(out.data(), in.data(), in.size());
    return out;
}

// Runs the bare block cipher on one 16-byte block, with no mode or IV, for comparison with the
// reference's single-block answer.
Bytes encryptBlock(const Bytes& key, const Bytes& block)
{
    WideKeyRc6::Encryption cipher;
    cipher.SetKey(key.data(), key.size());
    Bytes out(16);
    cipher.ProcessBlock(block.data(), out.data());
    return out;
}

// Gives an empty list when the data folder cannot be found, which the first test turns into a skip
// rather than a failure.
std::vector<qvtest::KnownAnswer> rc6KnownAnswers()
{
    const auto dir = qvtest::cryptoppDataDir();
    if (!dir)
        return {};
    return qvtest::readDatFile(*dir + "/TestData/rc6val.dat");
}

} // namespace

// The reference is checked first, so that it can stand in for the wide keys that no published vector covers.
TEST(WideKeyRc6Test, ReferenceAndWideTypeMatchPublishedVectors)
{
    const auto vectors = rc6KnownAnswers();
    if (vectors.empty())
        GTEST_SKIP() << "libcrypto++-utils test data (rc6val.dat) not installed";
    for (const auto& v : vectors) {
        SCOPED_TRACE(qvtest::bytesToHex(v.key));
        EXPECT_EQ(v.ciphertext, qvtest::referenceRc6Encrypt(v.key, v.plaintext));
        EXPECT_EQ(v.ciphertext, encryptBlock(v.key, v.plaintext));
    }
}

TEST(WideKeyRc6Test, SameAsLibraryRc6ForKeysTheLibraryAdmits)
{
    std::mt19937 rng(6);
    // The library's CBC output is the expected ciphertext. Decrypting that same ciphertext with
    // the wide type checks the decrypt direction against the library too, not only against itself.
    for (std::size_t keyLength : {16u, 24u, 32u}) {
        const Bytes key = randomBytes(keyLength, rng);
        const Bytes iv = randomBytes(16, rng);
        const Bytes plain = randomBytes(16 * 9, rng);
        const Bytes expected = runCbc<CryptoPP::CBC_Mode<CryptoPP::RC6>::Encryption>(key, iv, plain);
        EXPECT_EQ(expected, runCbc<WideKeyRc6::CbcEncryption>(key, iv, plain)) << keyLength;
        EXPECT_EQ(plain, runCbc<WideKeyRc6::CbcDecryption>(key, iv, expected)) << keyLength;
    }
}

TEST(WideKeyRc6Test, WideKeysFollowTheRc6KeySchedule)
{
    std::mt19937 rng(384);
    // 48 and 64 are wider than the library's lengths, 33 is an odd length, and 255 is the largest
    // length accepted.
    for (std::size_t keyLength : {48u, 64u, 33u, 255u}) {
        const Bytes key = randomBytes(keyLength, rng);
        const Bytes block = randomBytes(16, rng);
        const Bytes cipherText = encryptBlock(key, block);
        EXPECT_EQ(qvtest::referenceRc6Encrypt(key, block), cipherText) << keyLength;

        WideKeyRc6::Decryption decryption;
        decryption.SetKey(key.data(), key.size());
        Bytes back(16);
        decryption.ProcessBlock(cipherText.data(), back.data());
        EXPECT_EQ(block, back) << keyLength;
    }
}

TEST(WideKeyRc6Test, CbcRoundTripsWith48And64ByteKeys)
{
    std::mt19937 rng(512);
    for (std::size_t keyLength : {48u, 64u}) {
        const Bytes key = randomBytes(keyLength, rng);
        const Bytes iv = randomBytes(16, rng);
        const Bytes plain = randomBytes(16 * 33, rng);
        const Bytes cipherText = runCbc<WideKeyRc6::CbcEncryption>(key, iv, plain);
        // A mode that passed data through unchanged would also round-trip, so the ciphertext must
        // differ from the plaintext.
        EXPECT_NE(plain, cipherText);
        EXPECT_EQ(plain, runCbc<WideKeyRc6::CbcDecryption>(key, iv, cipherText)) << keyLength;
    }
}

TEST(WideKeyRc6Test, KeysLongerThan255BytesAreRefused)
{
    // 256 bytes is one more than MaxKeyLength. The key is refused at SetKeyWithIV, before any data
    // is processed.
    const Bytes key(256, 1), iv(16, 0);
    WideKeyRc6::CbcEncryption encryption;
    EXPECT_THROW(encryption.SetKeyWithIV(key.data(), key.size(), iv.data(), iv.size()), CryptoPP::InvalidKeyLength);
    EXPECT_EQ(255u, encryption.MaxKeyLength());
}
