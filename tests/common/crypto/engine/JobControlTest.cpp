// Stop, busy, progress and exceptions: the state an object shares with the threads that watch its job.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace enginetest;

namespace {

ByteVector const kKey = randomBytes(56, 31);
ByteVector const kIv = randomBytes(8, 32);
constexpr std::uint64_t kSmallBuffer = 1024; // many chunks from a modest input

ByteVector encrypted(ByteVector const& plain)
{
    return encryptWithKey(*makeEncryptor(), plain, kKey, kIv).out;
}

TEST(Control, ANewObjectIsIdle)
{
    auto encryptor = makeEncryptor();
    auto decryptor = makeDecryptor();
    EXPECT_FALSE(encryptor->isBusy());
    EXPECT_FALSE(encryptor->isStopped());
    EXPECT_EQ(encryptor->progress(), 0.0f);
    EXPECT_FALSE(decryptor->isBusy());
    EXPECT_FALSE(decryptor->isStopped());
    EXPECT_EQ(decryptor->progress(), 0.0f);
}

TEST(Control, AStopBeforeTheJobIsClearedByIt)
{
    ByteVector const plain = randomBytes(5000);
    auto encryptor = makeEncryptor();
    encryptor->stop();
    EXPECT_TRUE(encryptor->isStopped());
    RecordingCallback callback;

    Outcome const o = encryptWithKey(*encryptor, plain, kKey, kIv, kSmallBuffer, false, &callback);

    EXPECT_EQ(o.result, Result2{});
    EXPECT_FALSE(callback.stopped);
    EXPECT_EQ(o.out, encrypted(plain));
    EXPECT_FALSE(encryptor->isStopped());
}

// A stop during a job ends it at the next chunk with success; the output holds the chunks written so far.
TEST(Control, AStopDuringTheJobEndsItAtTheNextChunk)
{
    ByteVector const plain = randomBytes(50000);
    auto encryptor = makeEncryptor();
    auto decryptor = makeDecryptor();
    RecordingCallback callback;
    callback.onProgress = [&] {
        encryptor->stop();
        decryptor->stop();
    };

    Outcome const e = encryptWithKey(*encryptor, plain, kKey, kIv, kSmallBuffer, false, &callback, 0);
    EXPECT_EQ(e.result, Result2{});
    EXPECT_TRUE(callback.stopped);
    EXPECT_TRUE(encryptor->isStopped());
    EXPECT_FALSE(encryptor->isBusy());
    EXPECT_EQ(e.out.size(), 2 * kSmallBuffer);

    Outcome const d = decryptWithKey(*decryptor, encrypted(plain), kKey, kIv, kSmallBuffer, &callback, 0);
    EXPECT_EQ(d.result, Result2{});
    EXPECT_TRUE(callback.stopped);
    EXPECT_TRUE(decryptor->isStopped());
    EXPECT_EQ(d.out, ByteVector(plain.begin(), plain.begin() + 2 * kSmallBuffer - 56));
}

// Accepted but not yet streaming: the stop is honoured, nothing is written.
TEST(Control, AStopAfterTheJobWasAcceptedIsNotLost)
{
    ByteVector const plain = randomBytes(100);
    auto encryptor = makeEncryptor();
    auto decryptor = makeDecryptor();
    RecordingCallback callback;
    callback.onStart = [&] {
        encryptor->stop();
        decryptor->stop();
    };

    Outcome const e = encryptWithKey(*encryptor, plain, kKey, kIv, kDefaultBuffer, false, &callback);
    EXPECT_EQ(e.result, Result2{});
    EXPECT_TRUE(callback.stopped);
    EXPECT_TRUE(e.out.empty());

    Outcome const d = decryptWithKey(*decryptor, encrypted(plain), kKey, kIv, kDefaultBuffer, &callback);
    EXPECT_EQ(d.result, Result2{});
    EXPECT_TRUE(callback.stopped);
    EXPECT_TRUE(d.out.empty());
}

// The window's thread stops a job that runs on a worker thread; the job waits in its progress report until the other
// thread has looked at it and stopped it.
TEST(Control, AnotherThreadStopsARunningJob)
{
    ByteVector const plain = randomBytes(50000);
    auto encryptor = makeEncryptor();
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
    bool stopSent = false;
    RecordingCallback callback;
    callback.onProgress = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        running = true;
        changed.notify_all();
        changed.wait(lock, [&] { return stopSent; });
    };

    Outcome outcome;
    std::thread worker(
        [&] { outcome = encryptWithKey(*encryptor, plain, kKey, kIv, kSmallBuffer, false, &callback, 0); });
    bool busyWhileRunning = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return running; });
        busyWhileRunning = encryptor->isBusy();
        encryptor->stop();
        stopSent = true;
        changed.notify_all();
    }
    worker.join();

    EXPECT_TRUE(busyWhileRunning);
    EXPECT_EQ(outcome.result, Result2{});
    EXPECT_TRUE(callback.stopped);
    EXPECT_EQ(outcome.out.size(), 2 * kSmallBuffer);
    EXPECT_FALSE(encryptor->isBusy());
}

// Encrypts plain into out, a stop asked after each write: the last one's comes after the loop's last look.
Result2 encryptStoppedAtEachWrite(
    ISymmetricEncryptor& encryptor, ByteVector const& plain, TestOutStream& out, RecordingCallback& callback)
{
    TestInStream in(plain);
    out.afterWrite = [&encryptor] { encryptor.stop(); };
    return encryptor.encryptWithKey(&in, &out, kKey, kIv, false, &callback, 0);
}

// A stop that comes after the last byte was written is reported as a stop, the output complete all the same; the
// request stays asked until the next job, for whoever goes on with the output (it may yet be put in place).
TEST(Control, AStopAfterTheLastWriteIsReportedWithTheOutputComplete)
{
    ByteVector const plain = randomBytes(3000);
    auto encryptor = makeEncryptor();
    RecordingCallback callback;
    TestOutStream out;

    Result2 const r = encryptStoppedAtEachWrite(*encryptor, plain, out, callback);

    EXPECT_EQ(r, Result2{});
    EXPECT_TRUE(callback.stopped);
    EXPECT_TRUE(encryptor->isStopped());
    EXPECT_FALSE(encryptor->isBusy());
    EXPECT_EQ(out.bytes, encrypted(plain));
}

// A stop that comes with the write that fails the job does not hide the failure: the job is reported failed, with
// the write's error, not stopped.
TEST(Control, AStopAtAFailingWriteLeavesTheJobFailed)
{
    auto encryptor = makeEncryptor();
    RecordingCallback callback;
    TestOutStream out;
    out.room = 100;

    Result2 const r = encryptStoppedAtEachWrite(*encryptor, randomBytes(3000), out, callback);

    EXPECT_TRUE(r.isSet());
    EXPECT_EQ(callback.result, r);
    EXPECT_FALSE(callback.stopped);
    EXPECT_TRUE(encryptor->isStopped());
}

TEST(Control, ASecondJobOnABusyObjectIsRefused)
{
    ByteVector const plain = randomBytes(100);
    ByteVector const file = encrypted(plain);
    auto encryptor = makeEncryptor();
    auto decryptor = makeDecryptor();
    RecordingCallback inner;
    Result2 nestedEncrypt;
    Result2 nestedDecrypt;
    bool encryptorBusyAtFinish = false;
    bool decryptorBusyAtFinish = false;
    RecordingCallback encryptCallback;
    encryptCallback.onStart
        = [&] { nestedEncrypt = encryptWithKey(*encryptor, plain, kKey, kIv, kDefaultBuffer, false, &inner).result; };
    encryptCallback.onFinish = [&] { encryptorBusyAtFinish = encryptor->isBusy(); };
    RecordingCallback decryptCallback;
    decryptCallback.onStart
        = [&] { nestedDecrypt = decryptWithKey(*decryptor, file, kKey, kIv, kDefaultBuffer, &inner).result; };
    decryptCallback.onFinish = [&] { decryptorBusyAtFinish = decryptor->isBusy(); };

    Outcome const e = encryptWithKey(*encryptor, plain, kKey, kIv, kDefaultBuffer, false, &encryptCallback);
    Outcome const d = decryptWithKey(*decryptor, file, kKey, kIv, kDefaultBuffer, &decryptCallback);

    EXPECT_EQ(nestedEncrypt, fail(8));
    EXPECT_EQ(nestedDecrypt, fail(8));
    EXPECT_EQ(inner.started + inner.finished, 0);
    EXPECT_EQ(e.out, file);
    EXPECT_EQ(d.out, plain);
    EXPECT_TRUE(encryptorBusyAtFinish);
    EXPECT_TRUE(decryptorBusyAtFinish);
    EXPECT_FALSE(encryptor->isBusy());
    EXPECT_FALSE(decryptor->isBusy());
}

// An exception from a callback ends the job, never the caller, and never leaves the object busy.
TEST(Control, AThrowingCallbackEndsTheJobAndFreesTheObject)
{
    ByteVector const plain = randomBytes(50000);
    ByteVector const file = encrypted(plain);
    struct Case
    {
        char const* name;
        bool throwOnStart;
        bool throwOnProgress;
        bool throwOnFinish;
        Result2 encryptResult;
        Result2 decryptResult;
    };
    Result2 const onEncrypt{{53, 6}, {5, 4020}};
    Result2 const onDecrypt{{53, 6}, {5, 4021}};
    Case const cases[] = {
        {"start", true, false, false, onEncrypt, onDecrypt},
        {"progress", false, true, false, onEncrypt, onDecrypt},
        {"finish", false, false, true, Result2{}, Result2{}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCallback callback;
        callback.onStart = [&] {
            if (c.throwOnStart)
                throw std::runtime_error("start");
        };
        callback.onProgress = [&] {
            if (c.throwOnProgress)
                throw std::runtime_error("progress");
        };
        callback.onFinish = [&] {
            if (c.throwOnFinish)
                throw std::runtime_error("finish");
        };
        auto encryptor = makeEncryptor();
        auto decryptor = makeDecryptor();

        EXPECT_EQ(
            encryptWithKey(*encryptor, plain, kKey, kIv, kSmallBuffer, false, &callback, 0).result, c.encryptResult);
        EXPECT_EQ(decryptWithKey(*decryptor, file, kKey, kIv, kSmallBuffer, &callback, 0).result, c.decryptResult);
        EXPECT_EQ(callback.finished, 2);
        EXPECT_FALSE(encryptor->isBusy());
        EXPECT_FALSE(decryptor->isBusy());
        // The objects take the next job.
        EXPECT_EQ(encryptWithKey(*encryptor, plain, kKey, kIv).out, file);
    }
}

// Progress: none for the first chunk, counts plaintext (encrypting) or input (decrypting) bytes, never above 100 %.
TEST(Progress, ReportsEveryLaterChunkUpToExactly100Percent)
{
    ByteVector const plain = randomBytes(10 * kSmallBuffer + 3);
    RecordingCallback e;
    RecordingCallback d;

    TestInStream plainIn(plain);
    TestOutStream cipherOut;
    cipherOut.afterWrite = waitForNextMillisecond;
    ASSERT_EQ(
        makeEncryptor()->encryptWithKey(&plainIn, &cipherOut, kKey, kIv, kSmallBuffer, 0, false, &e, 0), Result2{});
    TestInStream cipherIn(cipherOut.bytes);
    TestOutStream plainOut;
    plainOut.afterWrite = waitForNextMillisecond;
    ASSERT_EQ(makeDecryptor()->decryptWithKey(&cipherIn, &plainOut, kKey, kIv, kSmallBuffer, 0, &d, 0), Result2{});

    for (RecordingCallback const* callback : {&e, &d}) {
        ASSERT_EQ(callback->progress.size(), 10u);
        unsigned long long previous = 0;
        for (auto const& p : callback->progress) {
            EXPECT_GT(p.processed, previous);
            EXPECT_LE(p.percent, 100.0f);
            previous = p.processed;
        }
        EXPECT_EQ(callback->progress.back().percent, 100.0f);
    }
    EXPECT_EQ(e.progress.front().processed, 2 * kSmallBuffer - 56);
    EXPECT_EQ(e.progress.back().processed, plain.size());
    EXPECT_EQ(d.progress.front().processed, 2 * kSmallBuffer);
    EXPECT_EQ(d.progress.back().processed, cipherOut.bytes.size());
}

TEST(Progress, AOneChunkJobReportsNoProgressAndUserDataIsHandedBack)
{
    ByteVector const plain = randomBytes(500);
    auto encryptor = makeEncryptor();
    TestInStream in(plain);
    TestOutStream out;
    RecordingCallback callback;

    encryptor->encryptWithKey(&in, &out, kKey, kIv, kDefaultBuffer, 0, false, &callback, -42);

    EXPECT_TRUE(callback.progress.empty());
    EXPECT_EQ(callback.userData, (std::vector<long long>{-42, -42}));
    EXPECT_EQ(encryptor->progress(), 0.0f);
}

} // namespace
