// The file format checked against Crypto++ alone: a plain CBC object and the library's own Keccak, not our code.

#include "EngineTestSupport.h"

#include "crypto/StoredFormatConstants.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/keccak.h>
#include <cryptopp/modes.h>
#include <cryptopp/salsa.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace enginetest;

namespace {

// The algorithm number that the header of a Blowfish448 file carries, as the tests below expect.
constexpr std::uint32_t kBlowfish448 = 804;

template <typename T>
void putLittleEndian(std::uint8_t* out, T value)
{
    // Least significant byte first: a uint32_t of 804 (0x324) is written as 24 03 00 00.
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The 56 header bytes of a file of algorithm alg holding size plaintext bytes, random bytes zero.
ByteVector expectedHeader(std::uint32_t alg, std::uint64_t size, std::uint16_t version = 2)
{
    // The hashed block is 256 bytes: alg at 0..3, size at 4..11, and 11 check-text bytes at
    // 12..22, with the rest zero. The version and the random bytes are not in it.
    std::uint8_t block[256] = {};
    putLittleEndian(block, alg);
    putLittleEndian(block + 4, size);
    std::memcpy(block + 12, nimbral::cryptopp::internal::kHeaderCheckText, 11);
    ByteVector header(56, 0);
    // The 32-byte Keccak-256 digest (the Crypto++ Keccak class, not SHA3) fills header bytes
    // 2..33. The version takes 0..1 and the size in the clear takes 40..47, which leaves 34..39
    // and 48..55 zero. The algorithm appears only inside the digest.
    CryptoPP::Keccak_256().CalculateDigest(header.data() + 2, block, sizeof(block));
    putLittleEndian(header.data(), version);
    putLittleEndian(header.data() + 40, size);
    return header;
}

ByteVector cbcDecipher(ByteVector const& key, ByteVector const& iv, ByteVector const& cipher)
{
    CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Decryption cbc(key.data(), key.size(), iv.data());
    ByteVector plain(cipher.size());
    // Runs with no padding, so cipher must be whole 8-byte blocks, as the engine's Blowfish output
    // is.
    cbc.ProcessData(plain.data(), cipher.data(), cipher.size());
    return plain;
}

ByteVector cbcEncipher(ByteVector const& key, ByteVector const& iv, ByteVector plain)
{
    // Zero-fills to whole blocks: a 56-byte header with 50 plaintext bytes is 106 bytes, which
    // becomes 112.
    plain.resize((plain.size() + 7) / 8 * 8, 0);
    CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Encryption cbc(key.data(), key.size(), iv.data());
    ByteVector cipher(plain.size());
    cbc.ProcessData(cipher.data(), plain.data(), plain.size());
    return cipher;
}

ByteVector concat(ByteVector a, ByteVector const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// header || plaintext || zero fill to whole blocks
ByteVector expectedPlainStream(std::uint32_t alg, ByteVector const& plain)
{
    ByteVector stream = concat(expectedHeader(alg, plain.size()), plain);
    // With 1000 plaintext bytes the stream is 56 + 1000 = 1056 bytes, 132 blocks, with no fill.
    // With 1 byte it is 57 bytes, which becomes 64 with 7 zero bytes.
    stream.resize((stream.size() + 7) / 8 * 8, 0);
    return stream;
}

class FormatByKey : public testing::TestWithParam<std::size_t>
{
};

TEST_P(FormatByKey, IsOneCbcStreamOverHeaderPlaintextAndZeroFill)
{
    ByteVector const plain = randomBytes(GetParam(), 3);
    ByteVector const key = randomBytes(56, 4);
    ByteVector const iv = randomBytes(8, 5);

    // The temporary from makeEncryptor lives until the end of the full expression, so the
    // reference stays valid through the call.
    Outcome const encrypted = encryptWithKey(*makeEncryptor(), plain, key, iv);

    ASSERT_EQ(encrypted.result, Result2{});
    // The whole output must be one CBC chain under the caller's key and IV, with nothing stored
    // beside it. Vector equality also checks the length.
    EXPECT_EQ(cbcDecipher(key, iv, encrypted.out), expectedPlainStream(kBlowfish448, plain));
}

TEST_P(FormatByKey, AFileBuiltWithPlainCbcDecryptsThroughTheEngine)
{
    ByteVector const plain = randomBytes(GetParam(), 6);
    ByteVector const key = randomBytes(56, 7);
    ByteVector const iv = randomBytes(8, 8);
    // This file is built without the engine, so decryption must read the header, check its digest,
    // take the size from bytes 40..47 and drop the fill.
    ByteVector const file = cbcEncipher(key, iv, concat(expectedHeader(kBlowfish448, plain.size()), plain));

    Outcome const decrypted = decryptWithKey(*makeDecryptor(), file, key, iv);

    ASSERT_EQ(decrypted.result, Result2{});
    EXPECT_EQ(decrypted.out, plain);
}

// 1000 bytes is the worked example: a 1056-byte file.
INSTANTIATE_TEST_SUITE_P(Sizes, FormatByKey, testing::Values(1, 8, 1000, 40000));

// A chunk far longer than the file is only as long as the file: the job neither asks for the memory of the chunk
// nor writes anything else.
TEST(FormatByKeyWithAHugeBuffer, IsTheFileOfTheDefaultBuffer)
{
    ByteVector const plain = randomBytes(1000, 24);
    ByteVector const key = randomBytes(56, 25);
    ByteVector const iv = randomBytes(8, 26);
    ByteVector const expected = encryptWithKey(*makeEncryptor(), plain, key, iv).out;

    // 2^40 and 2^62 + 8 are far beyond the input. The output must match the default-buffer file
    // byte for byte, and decrypting with these sizes must still succeed.
    for (std::uint64_t bufferSize : {std::uint64_t{1} << 40, (std::uint64_t{1} << 62) + 8}) {
        SCOPED_TRACE(bufferSize);
        Outcome const encrypted = encryptWithKey(*makeEncryptor(), plain, key, iv, bufferSize);
        ASSERT_EQ(encrypted.result, Result2{});
        EXPECT_EQ(encrypted.out, expected);
        Outcome const decrypted = decryptWithKey(*makeDecryptor(), expected, key, iv, bufferSize);
        ASSERT_EQ(decrypted.result, Result2{});
        EXPECT_EQ(decrypted.out, plain);
    }
}

struct PasswordCase
{
    char const* password;
    ByteVector key; // independently derived
};

ByteVector keccak512Prefix(std::string const& text, std::size_t n)
{
    // The 64-byte Keccak-512 digest, truncated to the first n bytes, which is 56 for a Blowfish448
    // key.
    ByteVector digest(64);
    CryptoPP::Keccak_512().CalculateDigest(
        digest.data(), reinterpret_cast<std::uint8_t const*>(text.data()), text.size());
    digest.resize(n);
    return digest;
}

TEST(FormatByPassword, KeysWithTheKeccak512DigestOfThePasswordAndAZeroIv)
{
    // An empty password hashes to zero bytes, as files already written expect.
    PasswordCase const cases[] = {
        {"correct horse", keccak512Prefix("correct horse", 56)},
        {"", ByteVector(56, 0)},
    };
    ByteVector const plain = randomBytes(100, 10);
    for (PasswordCase const& c : cases) {
        SCOPED_TRACE(c.password);
        Outcome const encrypted = encryptWithPassword(*makeEncryptor(), plain, c.password);
        ASSERT_EQ(encrypted.result, Result2{});
        // Opening the output with plain CBC shows that the password entry keys with that digest
        // prefix, uses a zero IV and writes the same stream as the key entry.
        EXPECT_EQ(cbcDecipher(c.key, ByteVector(8, 0), encrypted.out), expectedPlainStream(kBlowfish448, plain));

        // The same check in the other direction: a file built outside the engine must open with
        // the password alone.
        ByteVector const file = cbcEncipher(c.key, ByteVector(8, 0), expectedPlainStream(kBlowfish448, plain));
        Outcome const decrypted = decryptWithPassword(*makeDecryptor(), file, c.password);
        ASSERT_EQ(decrypted.result, Result2{});
        EXPECT_EQ(decrypted.out, plain);
    }
}

TEST(FormatHeader, RandomBytesChangeOnlyHeaderBytes48To53)
{
    ByteVector const plain = randomBytes(300, 11);
    ByteVector const key = randomBytes(56, 12);
    ByteVector const iv = randomBytes(8, 13);

    // Asks for random header bytes with the default buffer.
    Outcome const encrypted = encryptWithKey(*makeEncryptor(), plain, key, iv, kDefaultBuffer, true);

    ASSERT_EQ(encrypted.result, Result2{});
    ByteVector stream = cbcDecipher(key, iv, encrypted.out);
    ByteVector expected = expectedPlainStream(kBlowfish448, plain);
    // Zeroing bytes 48..53 makes the stream equal to the expected one, so the random bytes change
    // neither the digest nor the size field.
    std::fill(stream.begin() + 48, stream.begin() + 54, 0);
    EXPECT_EQ(stream, expected);
}

// Two files made from one input under one password a moment apart differ from the block holding byte 48 on, and
// each opens with that password.
TEST(FormatHeader, TwoEncryptionsWithRandomBytesDifferAndBothDecrypt)
{
    ByteVector const plain = randomBytes(300, 27);
    Outcome const first = encryptWithPassword(*makeEncryptor(), plain, "salted", true);
    Outcome const second = encryptWithPassword(*makeEncryptor(), plain, "salted", true);
    ASSERT_EQ(first.result, Result2{});
    ASSERT_EQ(second.result, Result2{});

    ASSERT_EQ(first.out.size(), second.out.size());
    // CBC blocks 0..5 cover bytes 0..47, which are identical in both files. Block 6 holds the
    // random bytes, and chaining carries the difference into every later block.
    EXPECT_TRUE(std::equal(first.out.begin(), first.out.begin() + 48, second.out.begin()));
    EXPECT_NE(first.out, second.out);
    for (Outcome const* encrypted : {&first, &second}) {
        Outcome const decrypted = decryptWithPassword(*makeDecryptor(), encrypted->out, "salted");
        ASSERT_EQ(decrypted.result, Result2{});
        EXPECT_EQ(decrypted.out, plain);
    }
}

TEST(FormatHeader, TheVersionFieldDoesNotMatterWhenDecrypting)
{
    ByteVector const plain = randomBytes(50, 14);
    ByteVector const key = randomBytes(56, 15);
    ByteVector const iv(8, 0);
    // Version 7 instead of 2. It lies outside the hashed block, so the decryptor has nothing to
    // check it against.
    ByteVector const file = cbcEncipher(key, iv, concat(expectedHeader(kBlowfish448, plain.size(), 7), plain));

    Outcome const decrypted = decryptWithKey(*makeDecryptor(), file, key, iv);

    ASSERT_EQ(decrypted.result, Result2{});
    EXPECT_EQ(decrypted.out, plain);
}

TEST(FormatHeader, AHeaderOfAnotherAlgorithmIsCorruptedData)
{
    ByteVector const key = randomBytes(56, 16);
    ByteVector const iv(8, 0);
    // A header hashed for another algorithm number under a Blowfish448 key fails its digest check.
    // The job returns fail(4003) and writes nothing.
    ByteVector const file = cbcEncipher(key, iv, concat(expectedHeader(803, 10), randomBytes(10)));

    Outcome const decrypted = decryptWithKey(*makeDecryptor(), file, key, iv);

    EXPECT_EQ(decrypted.result, fail(4003));
    EXPECT_TRUE(decrypted.out.empty());
}

TEST(FormatHeader, AFileWithStoredSizeZeroDecryptsToNothing)
{
    ByteVector const key = randomBytes(56, 17);
    ByteVector const iv(8, 0);
    // A header-only file is exactly 7 blocks, with no fill.
    ByteVector const file = cbcEncipher(key, iv, expectedHeader(kBlowfish448, 0));
    ASSERT_EQ(file.size(), 56u);

    // Seven trailing bytes, not even a whole block, are ignored because the stored size of zero
    // asks for nothing past the header.
    for (ByteVector const& input : {file, concat(file, randomBytes(7))}) {
        Outcome const decrypted = decryptWithKey(*makeDecryptor(), input, key, iv);
        EXPECT_EQ(decrypted.result, Result2{});
        EXPECT_TRUE(decrypted.out.empty());
    }
}

// The stream form of the same loops: one keystream over header and plaintext, no fill, any chunk length.
TEST(StreamFormat, IsOneKeystreamOverHeaderAndPlaintextWhateverTheChunkLength)
{
    // Salsa20 has no fill, so the file is exactly 56 + 1000 bytes. Buffers of 8, 56, 57 and 100
    // put chunk boundaries inside and just after the header, and the keystream must run on across
    // them.
    ESymAlg const salsa20 = ESymAlg::Salsa20_128;
    ByteVector const plain = randomBytes(1000, 18);
    ByteVector const key = randomBytes(16, 19);
    ByteVector const iv = randomBytes(8, 20);
    ByteVector const expected = concat(expectedHeader(150, plain.size()), plain);

    for (std::uint64_t bufferSize : {std::uint64_t{8}, std::uint64_t{56}, std::uint64_t{57}, std::uint64_t{100},
             std::uint64_t{32768}, std::uint64_t{1} << 40, std::uint64_t{1} << 63}) {
        SCOPED_TRACE(bufferSize);
        Outcome const encrypted = encryptWithKey(*makeEncryptor(salsa20), plain, key, iv, bufferSize);
        ASSERT_EQ(encrypted.result, Result2{});
        ASSERT_EQ(encrypted.out.size(), 56 + plain.size());
        ByteVector stream(encrypted.out.size());
        // A single Crypto++ Salsa20 pass from the file's start recovers header and plaintext, so
        // no chunk restarts the keystream.
        CryptoPP::Salsa20::Decryption(key.data(), key.size(), iv.data())
            .ProcessData(stream.data(), encrypted.out.data(), stream.size());
        EXPECT_EQ(stream, expected);

        Outcome const decrypted = decryptWithKey(*makeDecryptor(salsa20), encrypted.out, key, iv, bufferSize);
        ASSERT_EQ(decrypted.result, Result2{});
        EXPECT_EQ(decrypted.out, plain);
    }
}

TEST(StreamFormat, DropsAppendedBytesAndRefusesACutFile)
{
    ESymAlg const salsa20 = ESymAlg::Salsa20_128;
    ByteVector const plain = randomBytes(5000, 21);
    ByteVector const key = randomBytes(16, 22);
    ByteVector const iv = randomBytes(8, 23);
    ByteVector const file = encryptWithKey(*makeEncryptor(salsa20), plain, key, iv).out;

    // The stored size ends the output at 5000 bytes, so the 3000 appended bytes, read in 1024-byte
    // chunks, never reach it.
    Outcome const longer = decryptWithKey(*makeDecryptor(salsa20), concat(file, randomBytes(3000)), key, iv, 1024);
    EXPECT_EQ(longer.result, Result2{});
    EXPECT_EQ(longer.out, plain);

    // With the default buffer the 5056-byte file is a single chunk. Cutting one byte gives
    // fail(4005), and nothing is written.
    Outcome const cut = decryptWithKey(*makeDecryptor(salsa20), ByteVector(file.begin(), file.end() - 1), key, iv);
    EXPECT_EQ(cut.result, fail(4005));
    EXPECT_TRUE(cut.out.empty());
}

} // namespace
