// The keyed-cipher protocol of the engines and the chunk length rule of the loops.

#include "EngineTestSupport.h"

#include "crypto/PasswordKey.h"
#include "crypto/engine/cryptopp/JobSupport.h"
#include "crypto/engine/cryptopp/SymmetricEngine.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/modes.h>

#include <gtest/gtest.h>

using namespace enginetest;
using nimbral::cryptopp::internal::chunkLength;

namespace {

using EncryptorEngine
    = nimbral::cryptopp::internal::CSymmetricEncryptorEngine<CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Encryption,
        ESymAlg::Blowfish448, 56, 8, 8, 0>;
using DecryptorEngine
    = nimbral::cryptopp::internal::CSymmetricDecryptorEngine<CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Decryption,
        ESymAlg::Blowfish448, 56, 8, 8, 0>;

// The key and IV lengths match the engines' 56-byte key and 8-byte IV.
ByteVector const kKey = randomBytes(56, 41);
ByteVector const kIv = randomBytes(8, 42);

template <class Engine>
class EngineProtocol : public testing::Test
{
};

using Engines = testing::Types<EncryptorEngine, DecryptorEngine>;
TYPED_TEST_SUITE(EngineProtocol, Engines);

// The template arguments 56, 8, 8 and 0 come back as key size, IV size, block size and flags;
// finish on an engine that was never keyed succeeds.
TYPED_TEST(EngineProtocol, AnswersItsConstants)
{
    TypeParam engine;
    EXPECT_EQ(engine.cryptoLib(), ECryptoLib::CryptoPP);
    EXPECT_EQ(engine.symAlg(), ESymAlg::Blowfish448);
    EXPECT_EQ(engine.keySize(), 56u);
    EXPECT_EQ(engine.ivSize(), 8u);
    EXPECT_EQ(engine.blockSize(), 8u);
    EXPECT_EQ(engine.flags(), 0u);
    EXPECT_EQ(engine.cryptoLibVersion(), 565);
    EXPECT_EQ(engine.finish(), Result2{});
}

TYPED_TEST(EngineProtocol, ProcessesOnlyWhenKeyed)
{
    TypeParam engine;
    std::uint8_t out[8] = {};
    EXPECT_FALSE(engine.isKeyed());
    // Processing before keying fails with 4006 before the arguments are looked at, even though
    // zero-length input succeeds once the engine is keyed.
    EXPECT_EQ(engine.process(nullptr, 0, out, 8, nullptr), fail(4006));

    ASSERT_EQ(engine.setKeyWithIv(kKey.data(), 56, kIv.data(), 8), Result2{});
    EXPECT_TRUE(engine.isKeyed());
    // Keying an engine that is already keyed is refused with 4007 instead of replacing the key.
    EXPECT_EQ(engine.setKeyWithIv(kKey.data(), 56, kIv.data(), 8), fail(4007));
    EXPECT_EQ(engine.setKeyWithIv(kKey.data(), 55, kIv.data(), 8), fail(4040)) << "length checks come first";

    // reset drops the key, so process is refused again even with valid buffers.
    engine.reset();
    EXPECT_FALSE(engine.isKeyed());
    EXPECT_EQ(engine.process(kKey.data(), 8, out, 8, nullptr), fail(4006));
}

TYPED_TEST(EngineProtocol, RefusesBadArguments)
{
    TypeParam engine;
    // A null key or IV, a key other than 56 bytes, or an IV other than 8 bytes each fail, and the
    // engine stays unkeyed.
    EXPECT_EQ(engine.setKeyWithIv(nullptr, 56, kIv.data(), 8), fail(6));
    EXPECT_EQ(engine.setKeyWithIv(kKey.data(), 56, nullptr, 8), fail(6));
    EXPECT_EQ(engine.setKeyWithIv(kKey.data(), 48, kIv.data(), 8), fail(4040));
    EXPECT_EQ(engine.setKeyWithIv(kKey.data(), 56, kIv.data(), 16), fail(4041));
    EXPECT_FALSE(engine.isKeyed());

    ASSERT_EQ(engine.setKeyWithIv(kKey.data(), 56, kIv.data(), 8), Result2{});
    std::uint8_t const in[16] = {};
    std::uint8_t out[16] = {};
    // outLen starts at −1 so that a value left untouched is visible.
    std::int64_t outLen = -1;
    // No input, by null pointer or by zero length, succeeds without writing outLen.
    EXPECT_EQ(engine.process(nullptr, 16, out, 16, &outLen), Result2{});
    EXPECT_EQ(engine.process(in, 0, out, 16, &outLen), Result2{});
    EXPECT_EQ(outLen, -1);
    // A null or zero-capacity output fails with 16, and a capacity below the input length (15 for
    // 16) fails with 21.
    EXPECT_EQ(engine.process(in, 16, nullptr, 16, &outLen), fail(16));
    EXPECT_EQ(engine.process(in, 16, out, 0, &outLen), fail(16));
    EXPECT_EQ(engine.process(in, 16, out, 15, &outLen), fail(21));
    EXPECT_EQ(engine.process(in, 12, out, 16, &outLen), fail(5)) << "not whole blocks";
    // Two whole 8-byte blocks go through, and outLen reports 16 bytes written.
    EXPECT_EQ(engine.process(in, 16, out, 16, &outLen), Result2{});
    EXPECT_EQ(outLen, 16);
}

TEST(EngineProtocol, ANullIvWithLengthZeroIsAWrongLengthForTheEncryptorAndNullForTheDecryptor)
{
    // The two engines check in opposite order: the encryptor tests the IV length first, the
    // decryptor the null pointer first.
    EXPECT_EQ(EncryptorEngine().setKeyWithIv(kKey.data(), 56, nullptr, 0), fail(4041));
    EXPECT_EQ(DecryptorEngine().setKeyWithIv(kKey.data(), 56, nullptr, 0), fail(6));
}

// The chain runs on across calls, and keying again restarts it; checked against a plain CBC object.
TEST(EngineProtocol, TheChainRunsOnAcrossCallsAndRestartsWhenKeyedAgain)
{
    ByteVector const plain = randomBytes(32);
    ByteVector expected(32);
    // One CBC pass over all 32 bytes gives the value the two split calls must match.
    CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Encryption(kKey.data(), 56, kIv.data())
        .ProcessData(expected.data(), plain.data(), 32);

    EncryptorEngine engine;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(engine.setKeyWithIv(kKey.data(), 56, kIv.data(), 8), Result2{});
        ByteVector out(32);
        // The second 16-byte call must continue from the last ciphertext block of the first.
        ASSERT_EQ(engine.process(plain.data(), 16, out.data(), 16, nullptr), Result2{});
        ASSERT_EQ(engine.process(plain.data() + 16, 16, out.data() + 16, 16, nullptr), Result2{});
        EXPECT_EQ(out, expected);
        // reset followed by keying again must start from the IV once more, so the second round
        // yields the same bytes.
        engine.reset();
    }
}

// Expected chunk lengths for one buffer size under block sizes 8 to 128 and under 0, the stream
// case.
struct ChunkCase
{
    std::uint64_t bufferSize;
    std::uint64_t b8, b16, b32, b64, b128, stream;
};

TEST(ChunkLength, IsWholeBlocksAndAtLeastTheHeader)
{
    // 2^63, a buffer size far beyond any chunk.
    std::uint64_t const huge = std::uint64_t{1} << 63;
    // Each expected length is a whole number of blocks and at least 56. For larger buffers it is
    // the buffer rounded up: 100 with block 16 gives 112, and 32769 with block 128 gives 32896,
    // which is 257 blocks. The stream case keeps any size of 56 or more, including 2^63, and
    // raises smaller sizes to 56; for 2^63 the block cases fall back to 72 to 384.
    ChunkCase const cases[] = {
        {8, 56, 80, 96, 192, 384, 56},
        {56, 56, 80, 96, 192, 384, 56},
        {57, 72, 80, 96, 192, 384, 57},
        {63, 72, 80, 96, 192, 384, 63},
        {64, 64, 64, 64, 192, 384, 64},
        {72, 72, 80, 96, 128, 384, 72},
        {100, 104, 112, 128, 128, 384, 100},
        {128, 128, 128, 128, 128, 384, 128},
        {129, 136, 144, 160, 192, 256, 129},
        {200, 200, 208, 224, 256, 256, 200},
        {1000, 1000, 1008, 1024, 1024, 1024, 1000},
        {32768, 32768, 32768, 32768, 32768, 32768, 32768},
        {32769, 32776, 32784, 32800, 32832, 32896, 32769},
        {huge, 72, 80, 96, 192, 384, huge},
    };
    for (ChunkCase const& c : cases) {
        SCOPED_TRACE(c.bufferSize);
        EXPECT_EQ(chunkLength(c.bufferSize, 8), c.b8);
        EXPECT_EQ(chunkLength(c.bufferSize, 16), c.b16);
        EXPECT_EQ(chunkLength(c.bufferSize, 32), c.b32);
        EXPECT_EQ(chunkLength(c.bufferSize, 64), c.b64);
        EXPECT_EQ(chunkLength(c.bufferSize, 128), c.b128);
        EXPECT_EQ(chunkLength(c.bufferSize, 0), c.stream);
    }
}

// Chunk boundaries do not show in the output: every buffer size writes the same file and reads any file.
TEST(ChunkLength, DoesNotChangeTheOutput)
{
    ByteVector const plain = randomBytes(5000);
    ByteVector const reference = encryptWithKey(*makeEncryptor(), plain, kKey, kIv).out;
    // The list includes sizes below, at and just above 56 and 64, which take the small-buffer
    // lengths from the table above.
    for (std::uint64_t bufferSize : {8, 56, 57, 64, 200, 1000, 4096}) {
        SCOPED_TRACE(bufferSize);
        Outcome const e = encryptWithKey(*makeEncryptor(), plain, kKey, kIv, bufferSize);
        EXPECT_EQ(e.result, Result2{});
        EXPECT_EQ(e.out, reference);
        Outcome const d = decryptWithKey(*makeDecryptor(), reference, kKey, kIv, bufferSize);
        EXPECT_EQ(d.result, Result2{});
        EXPECT_EQ(d.out, plain);
    }
}

TEST(Objects, RunOneJobAfterAnotherWithAFreshChain)
{
    ByteVector const plain = randomBytes(3000);
    auto encryptor = makeEncryptor();
    auto decryptor = makeDecryptor();
    ByteVector const first = encryptWithKey(*encryptor, plain, kKey, kIv).out;
    // The same objects run each job twice; equal ciphertexts show that every job starts its chain
    // from the IV again.
    EXPECT_EQ(encryptWithKey(*encryptor, plain, kKey, kIv).out, first);
    EXPECT_EQ(decryptWithKey(*decryptor, first, kKey, kIv).out, plain);
    EXPECT_EQ(decryptWithKey(*decryptor, first, kKey, kIv).out, plain);
}

TEST(Objects, TheDefaultingEntriesUseAZeroIvAndTheAlgorithmsHash)
{
    ByteVector const plain = randomBytes(700);
    ByteVector const zeroIv(8, 0);
    auto encryptor = makeEncryptor();

    TestInStream in1(plain);
    TestOutStream keyOnly;
    // A null IV with length 0 encrypts as the 8 zero bytes of zeroIv.
    ASSERT_EQ(encryptor->encryptWithKey(&in1, &keyOnly, kKey, false, nullptr, 0), Result2{});
    EXPECT_EQ(keyOnly.bytes, encryptWithKey(*makeEncryptor(), plain, kKey, zeroIv).out);

    TestInStream in2(plain);
    TestOutStream withHash;
    // Naming the hash explicitly must give the same bytes as the helper's password job.
    ASSERT_EQ(encryptor->encryptWithPassword(&in2, &withHash, "pw", EHash::Sha3_512_Old, false, nullptr, 0), Result2{});
    EXPECT_EQ(withHash.bytes, encryptWithPassword(*makeEncryptor(), plain, "pw").out);

    TestInStream in3(withHash.bytes);
    TestOutStream decrypted;
    // The key derived from the same password and hash must open the password-encrypted output
    // through the key-only entry. Both jobs pass no IV, so they must agree on the default.
    ASSERT_EQ(makeDecryptor()->decryptWithKey(
                  &in3, &decrypted,
                  [&] {
                      ByteVector key;
                      nimbral::cryptopp::internal::passwordToKey(key, 56, EHash::Sha3_512_Old, "pw");
                      return key;
                  }(),
                  nullptr, 0),
        Result2{});
    EXPECT_EQ(decrypted.bytes, plain);
}

} // namespace
