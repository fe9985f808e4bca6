/*
 * Encrypts and decrypts plaintexts with sizes around the 8-byte block and the 32768-byte chunk.
 * Each size runs with a password and with a key and IV, and with both settings of the randomHeader
 * flag. Each run checks that decryption returns the plaintext and that the file has the format's
 * length.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace enginetest;

namespace {

constexpr std::size_t kBlock = 8; // Blowfish

// An empty plaintext gives an empty file; any other gives 56 header bytes plus the plaintext,
// rounded up to whole blocks, e.g. 9 bytes: (56 + 9 + 7) / 8 * 8 = 72.
std::size_t encryptedLength(std::size_t plainSize)
{
    if (plainSize == 0)
        return 0;
    return (56 + plainSize + kBlock - 1) / kBlock * kBlock;
}

enum class Secret
{
    Password,
    KeyAndIv,
};

// Sizes around the block and chunk boundaries: the first chunk holds 32768 - 56 plaintext bytes.
class RoundTrip : public testing::TestWithParam<std::tuple<std::size_t, Secret, bool>>
{
};

TEST_P(RoundTrip, DecryptsToThePlaintextAndTheFileHasTheFormatLength)
{
    auto const [size, secret, randomHeader] = GetParam();
    ByteVector const plain = randomBytes(size, static_cast<unsigned>(size));
    ByteVector const key = randomBytes(56, 7);
    ByteVector const iv = randomBytes(8, 9);
    auto encryptor = makeEncryptor();
    auto decryptor = makeDecryptor();

    Outcome encrypted;
    Outcome decrypted;
    if (secret == Secret::Password) {
        encrypted = encryptWithPassword(*encryptor, plain, "correct horse", randomHeader);
        decrypted = decryptWithPassword(*decryptor, encrypted.out, "correct horse");
    } else {
        encrypted = encryptWithKey(*encryptor, plain, key, iv, kDefaultBuffer, randomHeader);
        decrypted = decryptWithKey(*decryptor, encrypted.out, key, iv);
    }

    ASSERT_EQ(encrypted.result, Result2{});
    EXPECT_EQ(encrypted.out.size(), encryptedLength(size));
    ASSERT_EQ(decrypted.result, Result2{});
    EXPECT_EQ(decrypted.out, plain);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip,
    testing::Combine(testing::Values(0, 1, 7, 8, 9, 32768 - 56, 32768 - 55, 32768, 3 * 32768 + 5),
        testing::Values(Secret::Password, Secret::KeyAndIv), testing::Bool()));

} // namespace
