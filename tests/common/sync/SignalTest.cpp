/*
 * Tests a signal that behaves as a manually reset flag. A set leaves it set for every later wait
 * and timed wait until reset clears it, and one set releases each thread already waiting. Timed
 * waits take milliseconds and return false when the time runs out while the flag is still clear,
 * so waitFor(0) acts as a poll that never blocks.
 */
#include "sync/Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using nimbral::gen::Result;
using nimbral::sync::Signal;

TEST(SignalTest, StartsClearAndIsValid)
{
    Signal signal;
    EXPECT_TRUE(signal.isValid());
    EXPECT_FALSE(signal.waitFor(0));
}

TEST(SignalTest, SetStaysSetForEveryWaitUntilReset)
{
    Signal signal;
    EXPECT_EQ(Result{}, signal.set());
    EXPECT_EQ(Result{}, signal.set());
    EXPECT_TRUE(signal.wait());
    EXPECT_TRUE(signal.wait());
    EXPECT_TRUE(signal.waitFor(0));
    EXPECT_TRUE(signal.waitFor(100));
    EXPECT_EQ(Result{}, signal.reset());
    EXPECT_FALSE(signal.waitFor(0));
}

TEST(SignalTest, TimedWaitWithoutSetterReturnsFalse)
{
    Signal signal;
    EXPECT_FALSE(signal.waitFor(150));
    EXPECT_FALSE(signal.waitFor(1));
}

TEST(SignalTest, WaitReturnsOnlyAfterAnotherThreadSets)
{
    Signal signal;
    // Setting and then resetting before the waiter starts checks that a reset leaves no pending
    // wake behind for the next wait.
    signal.set();
    signal.reset();

    std::atomic<bool> setIssued{false};
    std::atomic<bool> sawSetBeforeWake{false};
    std::thread waiter([&] {
        signal.wait();
        // setIssued is stored before set() is called, so reading true here shows the wait returned
        // only after the main thread had reached the set.
        sawSetBeforeWake = setIssued.load();
    });
    setIssued = true;
    signal.set();
    waiter.join();
    EXPECT_TRUE(sawSetBeforeWake);
}

TEST(SignalTest, TimedWaitSeesSetFromAnotherThread)
{
    Signal signal;
    std::thread setter([&signal] { signal.set(); });
    EXPECT_TRUE(signal.waitFor(60000));
    setter.join();
    EXPECT_TRUE(signal.waitFor(0)) << "a timed wait does not clear the flag";
}

TEST(SignalTest, SetWakesEveryWaiter)
{
    Signal signal;
    std::atomic<int> woken{0};
    // wait returns true when woken by a set, so each woken thread adds 1; one set releasing both
    // threads gives 2.
    std::thread a([&] { woken += signal.wait(); });
    std::thread b([&] { woken += signal.wait(); });
    signal.set();
    a.join();
    b.join();
    EXPECT_EQ(2, woken.load());
}
