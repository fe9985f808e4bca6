/*
 * Tests a thread wrapper that runs an IRunnable on a thread of its own once setRunnable has given
 * it one. start(param) passes the wrapper's id and the parameter to run. wait and waitFor report
 * Finished, TimedOut or NeverStarted, and lastResult holds what run returned once it has ended.
 * GatedRunnable records what run received and, when blocking, holds the run open until released,
 * so tests can inspect the wrapper mid-run.
 */
#include "thread/Thread.h"
#include "sync/Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <thread>

using nimbral::gen::Result;
using nimbral::sync::Signal;
using nimbral::thread::IRunnable;
using nimbral::thread::Thread;

namespace {

// Records what run saw; blocks until released when asked to.
class GatedRunnable : public IRunnable
{
public:
    Result run(unsigned long threadId, long long param) override
    {
        seenId = threadId;
        seenParam = param;
        runThread = std::this_thread::get_id();
        // entered is set before any blocking, so a test waiting on it knows run has begun and has
        // recorded its arguments.
        entered.set();
        if (blocking)
            release.wait();
        return result;
    }

    bool blocking = false;
    Result result;
    Signal entered;
    Signal release;
    // Atomic because run writes these on the worker thread and the test thread reads them.
    std::atomic<unsigned long> seenId{0};
    std::atomic<long long> seenParam{-1};
    std::thread::id runThread;
};

class ThrowingRunnable : public IRunnable
{
public:
    Result run(unsigned long, long long) override { throw std::runtime_error("runnable failed"); }
};

} // namespace

TEST(ThreadTest, NeverStartedThread)
{
    Thread thread;
    // A fresh wrapper has id 1; with no runnable set, start below fails with {5, 300} and nothing
    // runs.
    EXPECT_EQ(1u, thread.id());
    EXPECT_EQ(0, thread.reserved());
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(Result{}, thread.lastResult());
    EXPECT_EQ(Thread::NeverStarted, thread.wait());
    EXPECT_EQ(Thread::NeverStarted, thread.waitFor(100));
    EXPECT_EQ((Result{5, 300}), thread.start());
    EXPECT_FALSE(thread.isRunning());
}

TEST(ThreadTest, RunsOnItsOwnThreadWithIdAndParameter)
{
    GatedRunnable runnable;
    runnable.result = {5, 41};
    Thread thread;
    thread.setRunnable(&runnable);

    ASSERT_EQ(Result{}, thread.start());
    EXPECT_EQ(Thread::Finished, thread.wait());
    EXPECT_EQ(1u, runnable.seenId.load());
    // start() without an argument hands 0 to run.
    EXPECT_EQ(0, runnable.seenParam.load()) << "start() passes 0";
    EXPECT_NE(std::this_thread::get_id(), runnable.runThread);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ((Result{5, 41}), thread.lastResult());

    thread.setId(100);
    runnable.result = {};
    ASSERT_EQ(Result{}, thread.start(-42));
    EXPECT_EQ(Thread::Finished, thread.waitFor(60000));
    EXPECT_EQ(100u, runnable.seenId.load());
    EXPECT_EQ(-42, runnable.seenParam.load());
    EXPECT_EQ(Result{}, thread.lastResult());
}

TEST(ThreadTest, SecondStartWhileRunningIsBusy)
{
    GatedRunnable runnable;
    runnable.blocking = true;
    runnable.result = {5, 7};
    Thread thread;
    thread.setRunnable(&runnable);

    ASSERT_EQ(Result{}, thread.start(1));
    runnable.entered.wait();
    EXPECT_TRUE(thread.isRunning());
    // A second start while run is blocked is refused with {5, 8}. The parameter 2 never reaches
    // run, as seenParam still reads 1 below.
    EXPECT_EQ((Result{5, 8}), thread.start(2));
    EXPECT_EQ(Thread::TimedOut, thread.waitFor(100));
    // lastResult stays empty until run returns.
    EXPECT_EQ(Result{}, thread.lastResult()) << "nothing returned yet";

    runnable.release.set();
    EXPECT_EQ(Thread::Finished, thread.wait());
    EXPECT_EQ(1, runnable.seenParam.load());
    EXPECT_EQ((Result{5, 7}), thread.lastResult());
    EXPECT_FALSE(thread.isRunning());
}

TEST(ThreadTest, RestartClearsTheLastResult)
{
    GatedRunnable runnable;
    runnable.result = {5, 7};
    Thread thread;
    thread.setRunnable(&runnable);
    ASSERT_EQ(Result{}, thread.start());
    thread.wait();
    ASSERT_EQ((Result{5, 7}), thread.lastResult());

    runnable.blocking = true;
    // entered is still set from the first run; resetting it makes the wait below block until the
    // second run has begun.
    runnable.entered.reset();
    ASSERT_EQ(Result{}, thread.start());
    runnable.entered.wait();
    // Starting again clears the previous result before the new run returns.
    EXPECT_EQ(Result{}, thread.lastResult());
    runnable.release.set();
    thread.wait();
}

TEST(ThreadTest, ThrowingRunnableEndsTheRunAsFailureAndCanBeRestarted)
{
    ThrowingRunnable throwing;
    Thread thread;
    thread.setRunnable(&throwing);
    ASSERT_EQ(Result{}, thread.start());
    EXPECT_EQ(Thread::Finished, thread.wait());
    EXPECT_FALSE(thread.isRunning());
    // An exception out of run ends the run with {53, 6} instead of passing through. The same
    // wrapper then starts another runnable normally.
    EXPECT_EQ((Result{53, 6}), thread.lastResult());

    GatedRunnable runnable;
    thread.setRunnable(&runnable);
    EXPECT_EQ(Result{}, thread.start());
    EXPECT_EQ(Thread::Finished, thread.wait());
    EXPECT_EQ(Result{}, thread.lastResult());
}

TEST(ThreadTest, UserValueIsStoredAsGiven)
{
    Thread thread;
    EXPECT_EQ(0, thread.userValue());
    thread.setUserValue(-7);
    EXPECT_EQ(-7, thread.userValue());
}

// A wait for longer than the clock can count ends when the run does, neither at once nor by an overflow.
TEST(ThreadTest, WaitForTheLongestTimesEndsWithTheRun)
{
    // Each count is far longer than the 20 ms the stopper sleeps, so only the end of the run can
    // end the wait.
    unsigned long const longest[] = {std::numeric_limits<unsigned long>::max(),
        static_cast<unsigned long>(std::numeric_limits<long long>::max()), 1UL << 62, 1UL << 44};
    for (unsigned long const ms : longest) {
        SCOPED_TRACE(ms);
        GatedRunnable runnable;
        runnable.blocking = true;
        Thread thread;
        thread.setRunnable(&runnable);
        ASSERT_EQ(Result{}, thread.start());
        runnable.entered.wait();
        // The stop comes while the owner waits; when it comes does not change what the wait returns.
        std::thread stopper([&runnable] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            runnable.release.set();
        });
        EXPECT_EQ(Thread::Finished, thread.waitFor(ms));
        stopper.join();
        // Waiting again on an ended run returns Finished at once, whatever the timeout.
        EXPECT_EQ(Thread::Finished, thread.waitFor(ms)) << "a finished run";
    }
}
