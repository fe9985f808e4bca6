// Every algorithm of the catalogue, end to end through the job driver: both secrets, output lengths by the file
// format's rule, and the deciphered output byte for byte.

#include "InstanceJobs.h"
#include "InstanceTestSupport.h"

#include "crypto/engine/cryptopp/DecryptorFactory.h"
#include "crypto/engine/cryptopp/EncryptorFactory.h"

#include <memory>

using namespace qvtest;
using nimbral::crypto::ECryptoLib;

class InstanceRoundTripTest : public testing::TestWithParam<InstanceCase>
{
protected:
    // A per-test temporary folder; plain, enc and dec are rewritten on every pass of the loops.
    TempDir dir;
};

TEST_P(InstanceRoundTripTest, FactoriesMakeTheAlgorithmWithItsLengths)
{
    const InstanceCase& c = GetParam();
    nimbral::crypto::ISymmetricEncryptor* encryptor = nullptr;
    nimbral::crypto::ISymmetricDecryptor* decryptor = nullptr;
    ASSERT_TRUE(nimbral::cryptopp::CEncryptorFactory().createEncryptor(ECryptoLib::CryptoPP, c.alg, &encryptor).isOk());
    ASSERT_TRUE(nimbral::cryptopp::CDecryptorFactory().createDecryptor(ECryptoLib::CryptoPP, c.alg, &decryptor).isOk());
    // The factories hand back raw pointers, and they are wrapped here so that both objects are
    // deleted when the test ends.
    std::unique_ptr<nimbral::crypto::ISymmetricEncryptor> ownedEncryptor(encryptor);
    std::unique_ptr<nimbral::crypto::ISymmetricDecryptor> ownedDecryptor(decryptor);

    // The reported lengths must match the catalogue, because the key-mode tests build their keys
    // and IVs from c.keySize and c.ivSize.
    EXPECT_EQ(c.alg, encryptor->symAlg());
    EXPECT_EQ(c.alg, decryptor->symAlg());
    EXPECT_EQ(c.keySize, encryptor->keySize());
    EXPECT_EQ(c.keySize, decryptor->keySize());
    EXPECT_EQ(c.ivSize, encryptor->ivSize());
    EXPECT_EQ(c.ivSize, decryptor->ivSize());
}

TEST_P(InstanceRoundTripTest, PasswordAndKeyJobsRoundTripWithTheFormatsLengths)
{
    const InstanceCase& c = GetParam();
    // One byte, and enough for three chunks with a short last one.
    for (std::size_t size : {std::size_t(1), std::size_t(70001)}) {
        // The size also serves as the seed, so the two sizes use different data.
        const Bytes data = patternBytes(size, static_cast<unsigned>(size));
        writeFile(dir.file("plain"), data);
        // The password includes the size, so the two passes do not share a password.
        const Secret secrets[] = {Secret::withPassword("correct horse " + std::to_string(size)),
            Secret::withKey(patternBytes(c.keySize, 11), patternBytes(c.ivSize, 12))};
        for (const Secret& secret : secrets) {
            SCOPED_TRACE(
                std::string(secret.passwordMode ? "password" : "key") + " mode, " + std::to_string(size) + " bytes");
            const JobOutcome encrypted = encryptFile(c.alg, dir.file("plain"), dir.file("enc"), secret);
            ASSERT_TRUE(encrypted.result.isOk()) << encrypted.codes();
            const Bytes file = readFile(dir.file("enc"));
            // The length is checked before decrypting: for 1 byte the rule gives 57, which a block
            // cipher then rounds up to its block size.
            EXPECT_EQ(expectedFileSize(c, size), file.size());

            const JobOutcome decrypted = decryptFile(c.alg, dir.file("enc"), dir.file("dec"), secret);
            ASSERT_TRUE(decrypted.result.isOk()) << decrypted.codes();
            // A byte-for-byte comparison also catches fill bytes left on the deciphered output.
            EXPECT_EQ(data, readFile(dir.file("dec")));
        }
    }
}

TEST_P(InstanceRoundTripTest, EmptyInputGivesEmptyOutputBothWays)
{
    const InstanceCase& c = GetParam();
    // An empty plaintext must give an empty file, matching the zero case of expectedFileSize, and
    // decrypting that empty file must succeed and give an empty output.
    writeFile(dir.file("plain"), {});
    const Secret secret = Secret::withPassword("empty");
    ASSERT_TRUE(encryptFile(c.alg, dir.file("plain"), dir.file("enc"), secret).result.isOk());
    EXPECT_TRUE(readFile(dir.file("enc")).empty());
    ASSERT_TRUE(decryptFile(c.alg, dir.file("enc"), dir.file("dec"), secret).result.isOk());
    EXPECT_TRUE(readFile(dir.file("dec")).empty());
}

INSTANTIATE_TEST_SUITE_P(AllAlgorithms, InstanceRoundTripTest, testing::ValuesIn(instanceCases()), caseName);
