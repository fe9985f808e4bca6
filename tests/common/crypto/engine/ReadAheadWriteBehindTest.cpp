// Jobs long enough for the reading to run ahead of the enciphering and the writing behind it: failures, stops and
// inputs whose size is wrong, met while the three run at once, in both directions.

#include "EngineTestSupport.h"

#include "ProcessThreads.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/modes.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <stdexcept>
#include <string>
#include <thread>

using namespace enginetest;

namespace {

constexpr std::uint64_t kChunk = 4096;
constexpr long kHeader = 56;
constexpr std::size_t kLong = 256 * kChunk + 1000; // many times the chunks the ring holds

ByteVector const kKey = randomBytes(56, 41);
ByteVector const kIv = randomBytes(8, 42);
ByteVector const kPlain = randomBytes(kLong, 43);

ByteVector const& encryptedPlain()
{
    static ByteVector const file = encryptWithKey(*makeEncryptor(), kPlain, kKey, kIv, kChunk).out;
    return file;
}

using qvtest::threadCount;
using qvtest::threadsReturnTo;

enum class Direction
{
    Encrypt,
    Decrypt,
};

std::string nameOf(Direction direction)
{
    return direction == Direction::Encrypt ? "Encrypt" : "Decrypt";
}

ByteVector const& inputOf(Direction direction)
{
    return direction == Direction::Encrypt ? kPlain : encryptedPlain();
}

ByteVector const& outputOf(Direction direction)
{
    return direction == Direction::Encrypt ? encryptedPlain() : kPlain;
}

// Output bytes of the first n chunks: the first chunk of a decryption holds the header, which is not written.
std::size_t outputOfChunks(Direction direction, std::size_t n)
{
    std::size_t const bytes = n * kChunk;
    return direction == Direction::Encrypt || n == 0 ? bytes : bytes - kHeader;
}

// Chunks whose input ends at or before position: the first chunk of an encryption holds 56 header bytes before
// its plaintext.
std::size_t chunksBefore(Direction direction, std::size_t position)
{
    return (position + (direction == Direction::Encrypt ? kHeader : 0)) / kChunk;
}

// One job with a small chunk and its own object, which the test may stop from the streams.
struct Job
{
    explicit Job(Direction d)
        : direction(d)
        , in(inputOf(d))
    { }

    Result2 run(std::uint64_t progressMs = 400)
    {
        // A sanitizer may start a helper thread of its own at the process's first thread; let that happen first,
        // so only the job's threads are counted.
        std::thread([] {}).join();
        threadsBefore = threadCount();
        if (direction == Direction::Encrypt)
            return encryptor->encryptWithKey(&in, &out, kKey, kIv, kChunk, progressMs, false, &callback, 0);
        return decryptor->decryptWithKey(&in, &out, kKey, kIv, kChunk, progressMs, &callback, 0);
    }

    void stop()
    {
        encryptor->stop();
        decryptor->stop();
    }

    bool busy() const { return encryptor->isBusy() || decryptor->isBusy(); }

    // What a job that ended early leaves: one finished report and no thread of its own; the object takes the next
    // job and runs it to the end.
    void expectEndedCleanly(Result2 const& result)
    {
        EXPECT_EQ(callback.started, 1);
        EXPECT_EQ(callback.finished, 1);
        EXPECT_EQ(callback.result, result);
        EXPECT_TRUE(threadsReturnTo(threadsBefore));
        EXPECT_FALSE(busy());
        TestInStream again(inputOf(direction));
        TestOutStream againOut;
        Result2 const next = direction == Direction::Encrypt
            ? encryptor->encryptWithKey(&again, &againOut, kKey, kIv, kChunk, 400, false, nullptr, 0)
            : decryptor->decryptWithKey(&again, &againOut, kKey, kIv, kChunk, 400, nullptr, 0);
        EXPECT_EQ(next, Result2{});
        EXPECT_EQ(againOut.bytes, outputOf(direction));
    }

    // The output is the start of the complete one, cut after a whole chunk.
    void expectWholeChunksOfTheOutput() const
    {
        ByteVector const& full = outputOf(direction);
        ASSERT_LE(out.bytes.size(), full.size());
        EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.end(), full.begin()));
        std::size_t const chunkEnd = out.bytes.size() + (direction == Direction::Decrypt ? kHeader : 0);
        EXPECT_TRUE(out.bytes.empty() || chunkEnd % kChunk == 0) << out.bytes.size();
    }

    Direction direction;
    std::unique_ptr<ISymmetricEncryptor> encryptor = makeEncryptor();
    std::unique_ptr<ISymmetricDecryptor> decryptor = makeDecryptor();
    TestInStream in;
    TestOutStream out;
    RecordingCallback callback;
    std::size_t threadsBefore = 0;
};

Result2 exceptionResult(Direction direction)
{
    return {{53, 6}, {5, direction == Direction::Encrypt ? 4020 : 4021}};
}

class LongJob : public testing::TestWithParam<Direction>
{
};

INSTANTIATE_TEST_SUITE_P(Both, LongJob, testing::Values(Direction::Encrypt, Direction::Decrypt),
    [](testing::TestParamInfo<Direction> const& info) { return nameOf(info.param); });

// A full device anywhere in the job fails it with the device's error, and nothing after the short write is written.
TEST_P(LongJob, AWriteThatFailsBehindTheJobFailsIt)
{
    for (long room :
        {0L, 3 * static_cast<long>(kChunk) + 5, static_cast<long>(kLong / 2), static_cast<long>(kLong - 1)}) {
        SCOPED_TRACE(room);
        Job job(GetParam());
        job.out.room = room;

        Result2 const result = job.run();

        EXPECT_EQ(result, fail(61, {3, ENOSPC}));
        EXPECT_FALSE(job.callback.stopped);
        EXPECT_EQ(job.out.writesAfterShortOne, 0);
        EXPECT_EQ(job.out.bytes, ByteVector(outputOf(GetParam()).begin(), outputOf(GetParam()).begin() + room));
        job.expectEndedCleanly(result);
    }
}

TEST_P(LongJob, AWriteThatThrowsBehindTheJobFailsItAsAnException)
{
    Job job(GetParam());
    job.out.afterWrite = [&] {
        if (job.out.writes == 10)
            throw std::runtime_error("device gone");
    };

    Result2 const result = job.run();

    EXPECT_EQ(result, exceptionResult(GetParam()));
    EXPECT_EQ(job.out.writes, 10);
    job.expectEndedCleanly(result);
}

// A read that fails ahead of the enciphering fails the job when the loop reaches it; every chunk before it is
// written first, as when the reading did not run ahead.
TEST_P(LongJob, AReadThatFailsAheadOfTheJobFailsItWhenReached)
{
    for (long failAt : {static_cast<long>(5 * kChunk + 100), static_cast<long>(inputOf(GetParam()).size() - 10)}) {
        SCOPED_TRACE(failAt);
        Job job(GetParam());
        job.in.failAt = failAt;

        Result2 const result = job.run();

        EXPECT_EQ(result, fail(60, {3, EIO}));
        std::size_t const written = outputOfChunks(GetParam(), chunksBefore(GetParam(), failAt));
        EXPECT_EQ(job.out.bytes, ByteVector(outputOf(GetParam()).begin(), outputOf(GetParam()).begin() + written));
        job.expectEndedCleanly(result);
    }
}

TEST_P(LongJob, AReadThatThrowsAheadOfTheJobFailsItAsAnException)
{
    Job job(GetParam());
    int reads = 0;
    job.in.afterRead = [&] {
        if (++reads == 30)
            throw std::runtime_error("device gone");
    };

    Result2 const result = job.run();

    EXPECT_EQ(result, exceptionResult(GetParam()));
    job.expectWholeChunksOfTheOutput();
    job.expectEndedCleanly(result);
}

// A stop reaches the job wherever the reading and writing are: from a progress report (the output then holds exactly
// the chunks reported), from the thread reading ahead and from the thread writing behind.
enum class StopFrom
{
    Report,
    Reader,
    Writer,
};

struct StopCase
{
    char const* name;
    StopFrom from;
    int at; // the report, read or write that stops the job
};

class StopDuringALongJob : public testing::TestWithParam<std::tuple<Direction, StopCase>>
{
};

TEST_P(StopDuringALongJob, EndsItWithTheChunksEncipheredSoFar)
{
    auto const [direction, c] = GetParam();
    Job job(direction);
    int count = 0;
    auto const stopAtCount = [&job, &count, at = c.at] {
        if (++count == at)
            job.stop();
    };
    switch (c.from) {
    case StopFrom::Report:
        job.callback.onProgress = stopAtCount;
        job.out.afterWrite = waitForNextMillisecond;
        break;
    case StopFrom::Reader:
        job.in.afterRead = stopAtCount;
        break;
    case StopFrom::Writer:
        job.out.afterWrite = stopAtCount;
        break;
    }

    Result2 const result = job.run(c.from == StopFrom::Report ? 0 : 400);

    EXPECT_EQ(result, Result2{});
    EXPECT_TRUE(job.callback.stopped);
    EXPECT_TRUE(job.encryptor->isStopped() || job.decryptor->isStopped());
    job.expectWholeChunksOfTheOutput();
    EXPECT_LT(job.out.bytes.size(), outputOf(direction).size());
    std::size_t const chunks = (job.out.bytes.size() + kChunk - 1) / kChunk;
    switch (c.from) {
    case StopFrom::Report: // the first report follows the second chunk
        EXPECT_EQ(job.out.bytes.size(), outputOfChunks(direction, static_cast<std::size_t>(c.at) + 1));
        break;
    case StopFrom::Reader: // nothing is enciphered that was not read before the stop
        EXPECT_LE(chunks, static_cast<std::size_t>(c.at));
        break;
    case StopFrom::Writer: // what was enciphered before the stop is still written
        EXPECT_GE(chunks, static_cast<std::size_t>(c.at));
        break;
    }
    job.expectEndedCleanly(Result2{});
}

INSTANTIATE_TEST_SUITE_P(Points, StopDuringALongJob,
    testing::Combine(testing::Values(Direction::Encrypt, Direction::Decrypt),
        testing::Values(StopCase{"FirstReport", StopFrom::Report, 1}, StopCase{"TenthReport", StopFrom::Report, 10},
            StopCase{"NearTheEndReport", StopFrom::Report, 250}, StopCase{"FirstRead", StopFrom::Reader, 1},
            StopCase{"FortiethRead", StopFrom::Reader, 40}, StopCase{"FirstWrite", StopFrom::Writer, 1},
            StopCase{"TenthWrite", StopFrom::Writer, 10})),
    [](testing::TestParamInfo<std::tuple<Direction, StopCase>> const& info) {
        return nameOf(std::get<0>(info.param)) + std::get<1>(info.param).name;
    });

// An input that ends before its size fails at the chunk that would reach past its end, after the chunks before it
// are written; one that holds more than its size is read only up to its size.
TEST_P(LongJob, AnInputShorterThanItsSizeFailsWhereItEnds)
{
    ByteVector const& input = inputOf(GetParam());
    std::size_t const end = input.size() - 3 * kChunk - 100;
    Job job(GetParam());
    job.in = TestInStream(ByteVector(input.begin(), input.begin() + static_cast<long>(end)));
    job.in.claimSize(static_cast<long>(input.size()));

    Result2 const result = job.run();

    EXPECT_EQ(result, fail(60));
    std::size_t const written = outputOfChunks(GetParam(), chunksBefore(GetParam(), end));
    EXPECT_EQ(job.out.bytes, ByteVector(outputOf(GetParam()).begin(), outputOf(GetParam()).begin() + written));
    job.expectEndedCleanly(result);
}

TEST_P(LongJob, AnInputLongerThanItsSizeIsReadOnlyUpToItsSize)
{
    ByteVector longer = inputOf(GetParam());
    ByteVector const extra = randomBytes(3 * kChunk, 44);
    longer.insert(longer.end(), extra.begin(), extra.end());
    Job job(GetParam());
    job.in = TestInStream(longer);
    job.in.claimSize(static_cast<long>(inputOf(GetParam()).size()));

    EXPECT_EQ(job.run(), Result2{});
    EXPECT_EQ(job.out.bytes, outputOf(GetParam()));
    EXPECT_EQ(job.in.position(), static_cast<long>(inputOf(GetParam()).size()));
}

// Bytes appended to an encrypted file count in its size but are not data: the reading ahead stops where the stored
// length ends.
TEST(LongDecryption, NeverReadsBytesAppendedToTheFile)
{
    ByteVector longer = encryptedPlain();
    ByteVector const extra = randomBytes(5 * kChunk, 45);
    longer.insert(longer.end(), extra.begin(), extra.end());
    TestInStream in(longer);
    TestOutStream out;

    EXPECT_EQ(makeDecryptor()->decryptWithKey(&in, &out, kKey, kIv, kChunk, 400, nullptr, 0), Result2{});
    EXPECT_EQ(out.bytes, kPlain);
    EXPECT_EQ(in.position(), static_cast<long>(encryptedPlain().size()));
}

// The chunks pass through the ring many times over; the output is still one CBC stream, read back here by Crypto++
// alone: header, plaintext, zero fill.
TEST(LongEncryption, IsOneCbcStreamAcrossTheRing)
{
    for (std::size_t size : {kLong, 16 * kChunk - kHeader, 16 * kChunk - kHeader + 1, 48 * kChunk + 3}) {
        SCOPED_TRACE(size);
        ByteVector const plain(kPlain.begin(), kPlain.begin() + static_cast<long>(size));
        ByteVector const file = encryptWithKey(*makeEncryptor(), plain, kKey, kIv, kChunk).out;
        ASSERT_EQ(file.size(), (size + kHeader + 7) / 8 * 8);

        CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Decryption cbc(kKey.data(), kKey.size(), kIv.data());
        ByteVector stream(file.size());
        cbc.ProcessData(stream.data(), file.data(), file.size());

        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), stream.begin() + kHeader));
        EXPECT_TRUE(std::all_of(
            stream.begin() + kHeader + static_cast<long>(size), stream.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

} // namespace
