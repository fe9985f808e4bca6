/*
 * Tests of the Crypto++ encryptor and decryptor factories and of the algorithm registry. They
 * check that a Blowfish448 object is created in each direction with its key and IV lengths, and
 * that every call yields a new object. They check refusal of libraries or algorithms the factories
 * don't serve, and of a null out-pointer. For every registered algorithm, they check lengths
 * against AlgInfo and a password round trip.
 */
#include "EngineTestSupport.h"

#include "crypto/AlgInfo.h"
#include "crypto/engine/instances/Instances.h"

#include <gtest/gtest.h>

using namespace enginetest;
using nimbral::cryptopp::CDecryptorFactory;
using nimbral::cryptopp::CEncryptorFactory;

namespace {

TEST(Factories, CreateBlowfish448InBothDirections)
{
    ISymmetricEncryptor* encryptor = nullptr;
    ISymmetricDecryptor* decryptor = nullptr;
    ASSERT_EQ(CEncryptorFactory().createEncryptor(ECryptoLib::CryptoPP, ESymAlg::Blowfish448, &encryptor), Result2{});
    ASSERT_EQ(CDecryptorFactory().createDecryptor(ECryptoLib::CryptoPP, ESymAlg::Blowfish448, &decryptor), Result2{});
    // The factories hand back raw pointers that the caller owns. The unique_ptrs delete both
    // objects when the test ends.
    std::unique_ptr<ISymmetricEncryptor> ownedEncryptor(encryptor);
    std::unique_ptr<ISymmetricDecryptor> ownedDecryptor(decryptor);

    EXPECT_EQ(encryptor->symAlg(), ESymAlg::Blowfish448);
    EXPECT_EQ(encryptor->cryptoLib(), ECryptoLib::CryptoPP);
    // 56 bytes is a 448-bit key, and the 8-byte IV matches Blowfish's 64-bit block.
    EXPECT_EQ(encryptor->keySize(), 56u);
    EXPECT_EQ(encryptor->ivSize(), 8u);
    EXPECT_EQ(decryptor->symAlg(), ESymAlg::Blowfish448);
    EXPECT_EQ(decryptor->keySize(), 56u);
    EXPECT_EQ(decryptor->ivSize(), 8u);
}

TEST(Factories, CreateANewObjectForEveryCall)
{
    auto first = makeEncryptor();
    auto second = makeEncryptor();
    // Both objects are alive at once, so distinct addresses show that each call builds a new
    // object rather than reusing a shared one.
    EXPECT_NE(first.get(), second.get());
}

TEST(Factories, RefuseWhatTheyDoNotServe)
{
    struct Case
    {
        ECryptoLib lib;
        ESymAlg alg;
        Result2 expected;
    };
    // Each row must be refused with fail(70) by both factories: another library, no library, no
    // algorithm, and two numbers cast to ESymAlg.
    Case const cases[] = {
        {ECryptoLib::Botan, ESymAlg::Aes128, fail(70)},
        {ECryptoLib::None, ESymAlg::Blowfish448, fail(70)},
        {ECryptoLib::CryptoPP, ESymAlg::None, fail(70)},
        {ECryptoLib::CryptoPP, static_cast<ESymAlg>(49), fail(70)},
        {ECryptoLib::CryptoPP, static_cast<ESymAlg>(1063), fail(70)},
    };
    for (Case const& c : cases) {
        // The sentinel 0x1 is only compared, never dereferenced. It shows that a refusal leaves
        // the out-pointer unwritten, and even writing nullptr would fail the check.
        auto* const untouched = reinterpret_cast<ISymmetricEncryptor*>(0x1);
        ISymmetricEncryptor* encryptor = untouched;
        auto* const untouchedDecryptor = reinterpret_cast<ISymmetricDecryptor*>(0x1);
        ISymmetricDecryptor* decryptor = untouchedDecryptor;
        EXPECT_EQ(CEncryptorFactory().createEncryptor(c.lib, c.alg, &encryptor), c.expected);
        EXPECT_EQ(CDecryptorFactory().createDecryptor(c.lib, c.alg, &decryptor), c.expected);
        EXPECT_EQ(encryptor, untouched);
        EXPECT_EQ(decryptor, untouchedDecryptor);
    }
    // A null out-pointer is refused with fail(5), even for a pair the factory serves.
    EXPECT_EQ(CEncryptorFactory().createEncryptor(ECryptoLib::CryptoPP, ESymAlg::Blowfish448, nullptr), fail(5));
    EXPECT_EQ(CDecryptorFactory().createDecryptor(ECryptoLib::CryptoPP, ESymAlg::Blowfish448, nullptr), fail(5));
}

// Every registered row, whichever family file it lives in: both directions exist, the lengths are the catalogue's,
// and the plain password entry uses the hash the catalogue names for the algorithm.
TEST(Registry, EveryAlgorithmHasBothDirectionsWithTheCataloguesLengthsAndHash)
{
    using namespace nimbral::cryptopp::internal;
    std::vector<ESymAlg> const algs = encryptorAlgorithms();
    ASSERT_FALSE(algs.empty());
    // Vector equality requires the same algorithms in the same order in both directions.
    EXPECT_EQ(algs, decryptorAlgorithms());

    nimbral::cryptopp::AlgInfo const info;
    ByteVector const plain = randomBytes(100);
    for (ESymAlg alg : algs) {
        // Tags any failure inside the loop with the algorithm's numeric value.
        SCOPED_TRACE(static_cast<int>(alg));
        auto encryptor = makeEncryptor(alg);
        auto decryptor = makeDecryptor(alg);
        ASSERT_TRUE(encryptor && decryptor);
        EXPECT_EQ(encryptor->symAlg(), alg);
        EXPECT_EQ(decryptor->symAlg(), alg);
        EXPECT_EQ(encryptor->keySize(), static_cast<std::uint64_t>(info.getAlgInfo(alg).keySize));
        EXPECT_EQ(encryptor->ivSize(), static_cast<std::uint64_t>(info.getAlgInfo(alg).ivSize));
        EXPECT_EQ(decryptor->keySize(), encryptor->keySize());
        EXPECT_EQ(decryptor->ivSize(), encryptor->ivSize());

        // The password entry without a hash must produce the same bytes as the entry given the
        // catalogue's hash for alg. A byte-for-byte comparison can work only because neither call
        // asks for random header bytes.
        Outcome const plainEntry = encryptWithPassword(*encryptor, plain, "pw");
        TestInStream in(plain);
        TestOutStream withHash;
        ASSERT_EQ(encryptor->encryptWithPassword(&in, &withHash, "pw", info.getPasswordHash(alg), false, nullptr, 0),
            Result2{});
        EXPECT_EQ(plainEntry.out, withHash.bytes);
        // The decryptor must open the encryptor's output with the same password and give back the
        // 100 plaintext bytes.
        Outcome const decrypted = decryptWithPassword(*decryptor, plainEntry.out, "pw");
        EXPECT_EQ(decrypted.result, Result2{});
        EXPECT_EQ(decrypted.out, plain);
    }
}

} // namespace
