// Every way a job can fail, in both directions, and what it leaves behind.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace enginetest;

namespace {

// A 56-byte key and an 8-byte IV, the sizes ArgumentChecks leaves standing; keys of 55 or 57 bytes
// and a 7-byte IV are refused there.
ByteVector const kKey = randomBytes(56, 21);
ByteVector const kIv = randomBytes(8, 22);

// Reference ciphertext with the default buffer; EXPECT_EQ records a failed encryption without
// ending the test, so the caller still gets whatever was written.
ByteVector encrypted(ByteVector const& plain)
{
    Outcome o = encryptWithKey(*makeEncryptor(), plain, kKey, kIv);
    EXPECT_EQ(o.result, Result2{});
    return o.out;
}

// Refusals before a job starts: no notification, nothing written, the object stays idle.
struct ArgumentCase
{
    char const* name;
    bool nullIn;
    bool nullOut;
    std::uint64_t bufferSize;
    std::size_t keySize;
    std::size_t ivSize;
    // Each row carries a later-checked fault besides the one it names: NullInput a 55-byte key,
    // NullOutput a 7-byte buffer, BufferOf7 a 55-byte key and 7-byte IV, KeyOf57 a 7-byte IV; the
    // expected code fixes the order.
    Result2 expected;
};

class ArgumentChecks : public testing::TestWithParam<ArgumentCase>
{
};

TEST_P(ArgumentChecks, RefuseWithoutAnyNotification)
{
    ArgumentCase const& c = GetParam();
    TestInStream in(randomBytes(100));
    TestOutStream out;
    ByteVector const key = randomBytes(c.keySize);
    ByteVector const iv = randomBytes(c.ivSize);
    RecordingCallback callback;
    auto encryptor = makeEncryptor();
    auto decryptor = makeDecryptor();

    Result2 const e = encryptor->encryptWithKey(
        c.nullIn ? nullptr : &in, c.nullOut ? nullptr : &out, key, iv, c.bufferSize, 400, false, &callback, 0);
    Result2 const d = decryptor->decryptWithKey(
        c.nullIn ? nullptr : &in, c.nullOut ? nullptr : &out, key, iv, c.bufferSize, 400, &callback, 0);

    EXPECT_EQ(e, c.expected);
    EXPECT_EQ(d, c.expected);
    // One callback serves both objects, so a zero sum shows that neither refusal sent any
    // notification.
    EXPECT_EQ(callback.started + callback.finished, 0);
    EXPECT_TRUE(out.bytes.empty());
    EXPECT_FALSE(encryptor->isBusy());
    EXPECT_FALSE(decryptor->isBusy());
}

// The stream checks come first, then the buffer size, then the key and the IV.
INSTANTIATE_TEST_SUITE_P(Engine, ArgumentChecks,
    testing::Values(ArgumentCase{"NullInput", true, false, 32768, 55, 8, fail(17)},
        ArgumentCase{"NullOutput", false, true, 7, 56, 8, fail(18)},
        ArgumentCase{"BufferOf7", false, false, 7, 55, 7, fail(4060)},
        ArgumentCase{"KeyOf55", false, false, 8, 55, 8, fail(4040)},
        ArgumentCase{"KeyOf57", false, false, 8, 57, 7, fail(4040)},
        ArgumentCase{"IvOf7", false, false, 8, 56, 7, fail(4041)}),
    [](testing::TestParamInfo<ArgumentCase> const& info) { return info.param.name; });

TEST(KeyDerivation, AHashThatCannotBeComputedFailsBeforeTheJob)
{
    TestInStream in(randomBytes(10));
    TestOutStream out;
    RecordingCallback callback;
    // Both directions must return this same pair, and the zero started count below shows it comes
    // before any job starts.
    Result2 const expected{{5, 700}, {5, 4042}};

    EXPECT_EQ(makeEncryptor()->encryptWithPassword(&in, &out, "pw", EHash::Sm3, false, &callback, 0), expected);
    EXPECT_EQ(makeDecryptor()->decryptWithPassword(&in, &out, "pw", EHash::Sm3, &callback, 0), expected);
    EXPECT_EQ(callback.started, 0);
    EXPECT_TRUE(out.bytes.empty());
}

TEST(KeyDerivation, ANullPasswordIsTheEmptyPassword)
{
    ByteVector const plain = randomBytes(20);
    // The comparison relies on two encryptions of the same plaintext and password otherwise
    // yielding identical bytes.
    Outcome const byNull = encryptWithPassword(*makeEncryptor(), plain, nullptr);
    Outcome const byEmpty = encryptWithPassword(*makeEncryptor(), plain, "");
    ASSERT_EQ(byNull.result, Result2{});
    EXPECT_EQ(byNull.out, byEmpty.out);
}

TEST(Decrypt, TheWrongPasswordIsCorruptedDataAndWritesNothing)
{
    // 70000 bytes span more than two 32768-byte chunks, so an empty output shows the refusal comes
    // before the first chunk is written.
    ByteVector const plain = randomBytes(70000);
    Outcome const file = encryptWithPassword(*makeEncryptor(), plain, "right");
    RecordingCallback callback;

    Outcome const o = decryptWithPassword(*makeDecryptor(), file.out, "wrong", &callback);

    EXPECT_EQ(o.result, fail(4003));
    EXPECT_TRUE(o.out.empty());
    // Unlike the argument refusals, a wrong password is met inside a started job: one finished
    // notification, not marked stopped, carrying the result the call returns.
    EXPECT_EQ(callback.finished, 1);
    EXPECT_FALSE(callback.stopped);
    EXPECT_EQ(callback.result, fail(4003));
}

TEST(Decrypt, InputsOf1To55BytesAreTooShortForTheHeader)
{
    // Sizes from one byte to one under the 56-byte header; each job starts and finishes, unlike
    // the argument refusals, yet writes nothing.
    for (std::size_t size : {1, 8, 40, 55}) {
        RecordingCallback callback;
        Outcome const o = decryptWithKey(*makeDecryptor(), randomBytes(size), kKey, kIv, kDefaultBuffer, &callback);
        EXPECT_EQ(o.result, fail(4004)) << size;
        EXPECT_TRUE(o.out.empty());
        EXPECT_EQ(callback.started, 1);
        EXPECT_EQ(callback.finished, 1);
    }
}

TEST(Decrypt, AnEmptyInputSucceedsWithNothingWritten)
{
    RecordingCallback callback;
    // Zero bytes is not too short: an empty file decrypts to nothing, matching the zero length
    // RoundTrip expects for an empty plaintext.
    Outcome const o = decryptWithKey(*makeDecryptor(), {}, kKey, kIv, kDefaultBuffer, &callback);
    EXPECT_EQ(o.result, Result2{});
    EXPECT_TRUE(o.out.empty());
    EXPECT_EQ(callback.started, 1);
    EXPECT_EQ(callback.finished, 1);
}

// A file cut anywhere, even inside its last block, never decrypts to noise reported as success.
TEST(Decrypt, ACutFileIsRefusedBeforeAnythingIsWritten)
{
    ByteVector const plain = randomBytes(1000);
    ByteVector const file = encrypted(plain); // 1056 bytes
    // Cuts of 1, 3 and 7 bytes end inside the last 8-byte block, and 8 removes it whole. 1056 - 56
    // = 1000 leaves only the header, which still gives 4005, not the too-short 4004.
    for (std::size_t cut : {1, 3, 7, 8, 500, 1056 - 56}) {
        ByteVector const shorter(file.begin(), file.end() - static_cast<long>(cut));
        // A 64-byte buffer splits the file into 17 chunks, so the refusal must hold even when
        // earlier chunks were already deciphered.
        for (std::uint64_t bufferSize : {std::uint64_t{64}, kDefaultBuffer}) {
            Outcome const o = decryptWithKey(*makeDecryptor(), shorter, kKey, kIv, bufferSize);
            EXPECT_EQ(o.result, fail(4005)) << "cut " << cut << " buffer " << bufferSize;
            EXPECT_TRUE(o.out.empty());
        }
    }
}

// Bytes after the data are never written, whether they complete a block or not, in one chunk or many.
TEST(Decrypt, BytesAppendedToAFileAreDropped)
{
    for (std::size_t size : {1, 1000, 70000}) {
        ByteVector const plain = randomBytes(size);
        ByteVector const file = encrypted(plain);
        // 1 byte leaves a partial block, 8 and 16 add whole blocks, and 40000 is more than a
        // 32768-byte chunk; the output must still equal the plaintext exactly.
        for (std::size_t extra : {1, 8, 16, 40000}) {
            ByteVector longer = file;
            ByteVector const tail = randomBytes(extra, 99);
            longer.insert(longer.end(), tail.begin(), tail.end());
            for (std::uint64_t bufferSize : {std::uint64_t{64}, kDefaultBuffer}) {
                Outcome const o = decryptWithKey(*makeDecryptor(), longer, kKey, kIv, bufferSize);
                EXPECT_EQ(o.result, Result2{}) << size << " + " << extra;
                EXPECT_EQ(o.out, plain) << size << " + " << extra;
            }
        }
    }
}

TEST(Decrypt, ADamagedFirstBlockIsCorruptedData)
{
    ByteVector file = encrypted(randomBytes(100));
    // Byte 3 lies in the first 8-byte block, inside the 56-byte header, so flipping one bit there
    // fails like a wrong password.
    file[3] ^= 0x01;
    Outcome const o = decryptWithKey(*makeDecryptor(), file, kKey, kIv);
    EXPECT_EQ(o.result, fail(4003));
    EXPECT_TRUE(o.out.empty());
}

// Reads that deliver a few bytes at a time are joined into whole chunks.
TEST(Streams, ShortReadsFillTheChunks)
{
    ByteVector const plain = randomBytes(100000);
    TestInStream plainIn(plain);
    plainIn.maxPerRead = 1000;
    TestOutStream cipherOut;
    ASSERT_EQ(makeEncryptor()->encryptWithKey(&plainIn, &cipherOut, kKey, kIv, false, nullptr, 0), Result2{});
    EXPECT_EQ(cipherOut.bytes, encrypted(plain));

    TestInStream cipherIn(cipherOut.bytes);
    // 13 is not a multiple of the 8-byte block, so the chunks are assembled from reads that split
    // blocks.
    cipherIn.maxPerRead = 13;
    TestOutStream plainOut;
    ASSERT_EQ(makeDecryptor()->decryptWithKey(&cipherIn, &plainOut, kKey, kIv, nullptr, 0), Result2{});
    EXPECT_EQ(plainOut.bytes, plain);
}

TEST(Streams, AFailedReadIsAReadFailureWithTheStreamsError)
{
    ByteVector const plain = randomBytes(100000);
    ByteVector const file = encrypted(plain);
    // The second part is the stream's own lastError, which TestInStream sets when a read would
    // pass failAt; the same pair is expected in both directions.
    Result2 const expected = fail(60, {3, EIO});

    TestInStream plainIn(plain);
    plainIn.failAt = 50000;
    TestOutStream cipherOut;
    EXPECT_EQ(makeEncryptor()->encryptWithKey(&plainIn, &cipherOut, kKey, kIv, false, nullptr, 0), expected);

    TestInStream cipherIn(file);
    cipherIn.failAt = 50000;
    TestOutStream plainOut;
    EXPECT_EQ(makeDecryptor()->decryptWithKey(&cipherIn, &plainOut, kKey, kIv, nullptr, 0), expected);
}

// A file that shrank after its size was taken: no zero bytes are made up for the missing data.
TEST(Streams, AnInputThatEndsBeforeItsSizeIsAReadFailure)
{
    ByteVector const plain = randomBytes(100000);
    TestInStream plainIn(plain);
    // The stream claims 150000 bytes but ends at 100000; its read then fails with no error of its
    // own, so the expected result has no second part.
    plainIn.claimSize(150000);
    TestOutStream cipherOut;
    EXPECT_EQ(makeEncryptor()->encryptWithKey(&plainIn, &cipherOut, kKey, kIv, false, nullptr, 0), fail(60));

    ByteVector const file = encrypted(plain);
    TestInStream cipherIn(ByteVector(file.begin(), file.begin() + 50000));
    cipherIn.claimSize(static_cast<long>(file.size()));
    TestOutStream plainOut;
    EXPECT_EQ(makeDecryptor()->decryptWithKey(&cipherIn, &plainOut, kKey, kIv, nullptr, 0), fail(60));
}

TEST(Streams, AnInputThatShrankBelowTheHeaderIsTooShort)
{
    ByteVector const file = encrypted(randomBytes(100));
    // Fewer than the 56 header bytes arrive, so the result is the too-short 4004 rather than the
    // read failure 60 of the previous test.
    TestInStream cipherIn(ByteVector(file.begin(), file.begin() + 30));
    cipherIn.claimSize(static_cast<long>(file.size()));
    TestOutStream plainOut;
    EXPECT_EQ(makeDecryptor()->decryptWithKey(&cipherIn, &plainOut, kKey, kIv, nullptr, 0), fail(4004));
    EXPECT_TRUE(plainOut.bytes.empty());
}

// A full device fails the job at the first short write, with the stream's error.
TEST(Streams, AShortWriteIsAWriteFailureAtOnce)
{
    ByteVector const plain = randomBytes(100000);
    Result2 const expected = fail(61, {3, ENOSPC});
    // Every room is below both the 100000-byte plaintext and its ciphertext, including 0, so each
    // job meets a short write; writesAfterShortOne counts the writes issued after it and must stay
    // 0.
    for (long room : {0L, 10L, 40000L, 99999L}) {
        TestInStream plainIn(plain);
        TestOutStream cipherOut;
        cipherOut.room = room;
        RecordingCallback callback;
        EXPECT_EQ(makeEncryptor()->encryptWithKey(&plainIn, &cipherOut, kKey, kIv, false, &callback, 0), expected)
            << room;
        EXPECT_EQ(cipherOut.writesAfterShortOne, 0);
        EXPECT_EQ(callback.finished, 1);

        TestInStream cipherIn(encrypted(plain));
        TestOutStream plainOut;
        plainOut.room = room;
        EXPECT_EQ(makeDecryptor()->decryptWithKey(&cipherIn, &plainOut, kKey, kIv, nullptr, 0), expected) << room;
        EXPECT_EQ(plainOut.writesAfterShortOne, 0);
    }
}

} // namespace
