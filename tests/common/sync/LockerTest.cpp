/*
 * Tests the recursive Locker and SafeData, which pairs a value with a lock. Whether a lock is held
 * is always checked through tryLockFromOtherThread, because the owning thread's own tryLock
 * succeeds on a recursive lock. The last test has eight threads push values through with() and
 * checks that none are lost.
 */
#include "sync/Locker.h"
#include "sync/SafeData.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

using nimbral::sync::Locker;
using nimbral::sync::internal::SafeData;

namespace {

bool tryLockFromOtherThread(nimbral::sync::ILockable& lockable)
{
    // Runs the attempt on a new thread and waits for its answer, unlocking at once after a success
    // so the lockable is left as it was.
    return std::async(std::launch::async, [&lockable] {
        if (!lockable.tryLock())
            return false;
        lockable.unlock();
        return true;
    }).get();
}

} // namespace

TEST(LockerTest, RecursiveLockIsFreeForOthersOnlyAfterEveryUnlock)
{
    Locker locker;
    locker.lock();
    // The owner locks a second time, so two unlocks are needed before another thread can take it.
    EXPECT_TRUE(locker.tryLock());
    EXPECT_FALSE(tryLockFromOtherThread(locker));
    locker.unlock();
    EXPECT_FALSE(tryLockFromOtherThread(locker));
    locker.unlock();
    EXPECT_TRUE(tryLockFromOtherThread(locker));
}

TEST(SafeDataTest, StartsDefaultAndCopiesInAndOut)
{
    SafeData<Locker, std::string> text;
    EXPECT_EQ("", text.get());
    text.set("abc");
    EXPECT_EQ("abc", text.get());

    SafeData<Locker, int> fd(-1);
    EXPECT_EQ(-1, fd.get());
}

TEST(SafeDataTest, LockGuardsTheValueAgainstOtherThreads)
{
    SafeData<Locker, int> value;
    value.lock();
    EXPECT_FALSE(tryLockFromOtherThread(value));
    value.unlock();
    EXPECT_TRUE(tryLockFromOtherThread(value));
}

TEST(SafeDataTest, ConcurrentEditsUnderTheLockLoseNothing)
{
    SafeData<Locker, std::vector<int>> values;
    constexpr int threadCount = 8;
    constexpr int perThread = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&values] {
            for (int i = 0; i < perThread; ++i)
                values.with([i](std::vector<int>& v) { v.push_back(i); });
        });
    }
    for (auto& thread : threads)
        thread.join();
    // 8 threads × 2000 pushes = 16,000 items; any lost push leaves the size smaller.
    EXPECT_EQ(static_cast<size_t>(threadCount * perThread), values.get().size());
}
