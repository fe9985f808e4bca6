// SIMON and SPECK store every word most significant byte first. The designers' answers check the test's reference
// and the very cipher objects the engine's rows create; the reference then stands in for keys and blocks that no
// published answer covers.

#include "CryptoppTestFiles.h"
#include "InstanceJobs.h"
#include "ReferenceSimonSpeck.h"

#include "crypto/engine/instances/Instances.h"

#include <cryptopp/cryptlib.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace qvtest {

// Test parameters print as their catalogue id.
void PrintTo(const DesignersAnswer& answer, std::ostream* os)
{
    *os << static_cast<int>(answer.alg);
}

} // namespace qvtest

using namespace qvtest;
using nimbral::cryptopp::internal::findDecryptorRow;
using nimbral::cryptopp::internal::findEncryptorRow;

namespace {

// The CBC cipher object of the algorithm's encryptor or decryptor row, run over a whole buffer.
Bytes runRowCipher(nimbral::crypto::ESymAlg alg, bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in)
{
    const auto create = encrypt ? findEncryptorRow(alg)->createCipher : findDecryptorRow(alg)->createCipher;
    std::unique_ptr<CryptoPP::SymmetricCipher> cipher(create());
    cipher->SetKeyWithIV(key.data(), key.size(), iv.data(), iv.size());
    Bytes out(in.size());
    cipher->ProcessData(out.data(), in.data(), in.size());
    return out;
}

class SimonSpeckTest : public testing::TestWithParam<DesignersAnswer>
{
};

std::string answerName(const testing::TestParamInfo<DesignersAnswer>& info)
{
    return std::to_string(static_cast<int>(info.param.alg));
}

TEST_P(SimonSpeckTest, ReferenceMatchesTheDesignersAnswer)
{
    const DesignersAnswer& a = GetParam();
    const Bytes key = hexToBytes(a.key), plain = hexToBytes(a.plaintext);
    EXPECT_EQ(a.ciphertext, bytesToHex(referenceLightweightEncrypt(a.family, key, plain)));
    EXPECT_EQ(a.plaintext, bytesToHex(referenceLightweightDecrypt(a.family, key, hexToBytes(a.ciphertext))));
}

// With a zero IV, CBC over one block is the bare block cipher.
TEST_P(SimonSpeckTest, RowCiphersMatchTheDesignersAnswerBothWays)
{
    const DesignersAnswer& a = GetParam();
    const Bytes key = hexToBytes(a.key), plain = hexToBytes(a.plaintext), cipherText = hexToBytes(a.ciphertext);
    const Bytes zeroIv(plain.size(), 0);
    EXPECT_EQ(a.ciphertext, bytesToHex(runRowCipher(a.alg, true, key, zeroIv, plain)));
    EXPECT_EQ(a.plaintext, bytesToHex(runRowCipher(a.alg, false, key, zeroIv, cipherText)));
}

TEST_P(SimonSpeckTest, RowCiphersAgreeWithTheReferenceOnGeneratedKeys)
{
    const DesignersAnswer& a = GetParam();
    const std::size_t keySize = hexToBytes(a.key).size(), blockSize = keySize / 2;
    for (unsigned seed = 0; seed < 4; ++seed) {
        SCOPED_TRACE(seed);
        const Bytes key = patternBytes(keySize, 10 + seed), iv = patternBytes(blockSize, 20 + seed);
        const Bytes plain = patternBytes(blockSize * 9, 30 + seed);
        const Bytes cipherText = referenceLightweightCbc(a.family, true, key, iv, plain);
        EXPECT_EQ(bytesToHex(cipherText), bytesToHex(runRowCipher(a.alg, true, key, iv, plain)));
        EXPECT_EQ(bytesToHex(plain), bytesToHex(runRowCipher(a.alg, false, key, iv, cipherText)));
    }
}

INSTANTIATE_TEST_SUITE_P(FourIds, SimonSpeckTest, testing::ValuesIn(designersAnswers()), answerName);

} // namespace
