/*
 * Tests CallbackHolder<int>, a list of ICallback pointers that notify() calls in registration
 * order. Each test drives the holder through public calls only: argument checks, duplicates, and
 * changes made from inside a running callback. They also cover how removeAllCallbacks and the
 * destructor wait for a call in progress on another thread, and add, remove and notify racing
 * across threads. Callbacks are plain test-owned objects, so the holder must never call one after
 * its removal has returned kOk or kNotFound.
 */
#include "app/CallbackHolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using nimbral::callback::CallbackHolder;
using nimbral::callback::ICallback;
using nimbral::gen::Result;

namespace {

using Holder = CallbackHolder<int>;

// A callback whose behaviour is given by the test.
struct ActionCallback : ICallback<int>
{
    // Optional per-test behaviour; when empty, onCallback only counts the call.
    std::function<void(int)> action;
    // Atomic because some tests call notify on another thread and read the count from the test
    // thread.
    std::atomic<int> calls{0};
    void onCallback(const int& data) override
    {
        // Counted before the action runs, so a callback that removes itself still counts this
        // call.
        ++calls;
        if (action)
            action(data);
    }
};

// Expected Result codes for success, a null argument, an already registered pointer, an unknown
// pointer and a callback that is running now.
const Result kOk{0, 0};
const Result kNull{5, 6};
const Result kAlready{5, 7};
const Result kNotFound{5, 2};
const Result kBusy{5, 8};

} // namespace

TEST(CallbackHolderTest, ArgumentChecksAndRegistration)
{
    Holder holder;
    ActionCallback a;
    holder.notify(1); // an empty list calls nothing
    EXPECT_EQ(holder.addCallback(nullptr), kNull);
    EXPECT_EQ(holder.removeCallback(nullptr), kNull);
    EXPECT_EQ(holder.removeCallback(&a), kNotFound);
    EXPECT_EQ(holder.addCallback(&a), kOk);
    // A second add of the same pointer is refused, so the list keeps one entry for it.
    EXPECT_EQ(holder.addCallback(&a), kAlready);
    holder.notify(1);
    EXPECT_EQ(a.calls, 1) << "a callback registered twice is called once per pass";
    EXPECT_EQ(holder.removeCallback(&a), kOk);
    holder.notify(2);
    EXPECT_EQ(a.calls, 1);
    // Succeeds on a list that is already empty.
    EXPECT_EQ(holder.removeAllCallbacks(), kOk);
}

TEST(CallbackHolderTest, CallsInRegistrationOrderWithTheData)
{
    Holder holder;
    std::vector<int> seen;
    ActionCallback a, b;
    a.action = [&](int d) { seen.push_back(d * 10 + 1); };
    b.action = [&](int d) { seen.push_back(d * 10 + 2); };
    holder.addCallback(&a);
    holder.addCallback(&b);
    holder.notify(4);
    // Each callback encodes the data and its own tag, so 4 gives 41 then 42, proving both the
    // order and the value passed.
    EXPECT_EQ(seen, (std::vector<int>{41, 42}));
}

TEST(CallbackHolderTest, SelfRemovalInsideTheCallIsBusyAndTakesEffectAfterIt)
{
    Holder holder;
    ActionCallback a;
    Result inside{-1, -1};
    // Runs while notify is inside this very callback, so the holder can only mark the entry and
    // report kBusy.
    a.action = [&](int) { inside = holder.removeCallback(&a); };
    holder.addCallback(&a);
    holder.notify(1);
    EXPECT_EQ(inside, kBusy);
    // Once notify has returned, the marked entry has been dropped, so a later removal finds
    // nothing.
    EXPECT_EQ(holder.removeCallback(&a), kNotFound) << "the entry goes when the call returns";
    holder.notify(2);
    EXPECT_EQ(a.calls, 1);
}

TEST(CallbackHolderTest, ReAddingAMarkedCallbackKeepsIt)
{
    Holder holder;
    ActionCallback a;
    Result removed{-1, -1}, added{-1, -1};
    // Only on the first pass: remove marks the running entry, then add finds it still listed and
    // clears the mark instead of adding a copy.
    a.action = [&](int d) {
        if (d == 1) {
            removed = holder.removeCallback(&a);
            added = holder.addCallback(&a);
        }
    };
    holder.addCallback(&a);
    holder.notify(1);
    EXPECT_EQ(removed, kBusy);
    EXPECT_EQ(added, kAlready);
    holder.notify(2);
    // Two calls show the entry survived the first pass despite the removal inside it.
    EXPECT_EQ(a.calls, 2);
}

TEST(CallbackHolderTest, ChangesDuringAPassAreSeenInThatPass)
{
    Holder holder;
    ActionCallback first, later, victim;
    Result removedOther{-1, -1};
    // During pass 1, adds a callback after the current position and removes one that has not been
    // reached yet.
    first.action = [&](int d) {
        if (d == 1) {
            holder.addCallback(&later);
            removedOther = holder.removeCallback(&victim);
        }
    };
    holder.addCallback(&first);
    holder.addCallback(&victim);
    holder.notify(1);
    EXPECT_EQ(removedOther, kOk) << "an entry that has not had its turn is removed at once";
    EXPECT_EQ(victim.calls, 0);
    EXPECT_EQ(later.calls, 1) << "a callback added during the pass is called later in it";
    EXPECT_EQ(first.calls, 1);
}

TEST(CallbackHolderTest, RemoveAllWaitsForARunningCallback)
{
    Holder holder;
    ActionCallback blocking, idle;
    std::promise<void> entered, release;
    std::shared_future<void> releaseFuture = release.get_future().share();
    std::atomic<bool> returned{false};
    blocking.action = [&](int) {
        entered.set_value();
        releaseFuture.wait();
        returned = true;
    };
    holder.addCallback(&blocking);
    holder.addCallback(&idle);
    std::thread notifier([&] { holder.notify(1); });
    // Waits until the callback is running, so the removal below overlaps a call in progress.
    entered.get_future().wait();

    std::atomic<bool> sawReturn{false};
    std::thread remover([&] {
        holder.removeAllCallbacks();
        // Read right after removeAllCallbacks returns; it is true only if the removal waited for
        // the blocked callback to finish.
        sawReturn = returned.load();
    });
    release.set_value();
    remover.join();
    notifier.join();
    EXPECT_TRUE(sawReturn) << "removeAllCallbacks returned while the callback was still running";
    // Both entries are gone, including the one that was running during the removal.
    EXPECT_EQ(holder.removeCallback(&blocking), kNotFound);
    EXPECT_EQ(holder.removeCallback(&idle), kNotFound);
}

TEST(CallbackHolderTest, DestroyingTheHolderStopsAPassBetweenCallbacks)
{
    auto holder = std::make_unique<Holder>();
    ActionCallback blocking, next;
    std::promise<void> entered, release;
    std::shared_future<void> releaseFuture = release.get_future().share();
    blocking.action = [&](int) {
        entered.set_value();
        releaseFuture.wait();
    };
    holder->addCallback(&blocking);
    holder->addCallback(&next);
    std::thread notifier([&] { holder->notify(1); });
    // The destructor is started only once the first callback is running, so it must wait for that
    // call.
    entered.get_future().wait();
    std::thread destroyer([&] { holder.reset(); });
    // The destructor cannot finish before the running callback returns, so releasing it now is safe either way.
    release.set_value();
    destroyer.join();
    notifier.join();
    EXPECT_EQ(blocking.calls, 1);
    // The pass may stop before the second callback or call it once, but never more.
    EXPECT_LE(next.calls, 1);
}

// One notifier passes through numbered events while other threads keep adding and removing callbacks of
// their own. Callbacks that stay registered must see every pass exactly once, in order; a callback that has
// been removed must never be called again (the sanitizer catches a call to a freed one).
TEST(CallbackHolderTest, ConcurrentAddRemoveAndNotifyLoseAndRepeatNothing)
{
    // 2000 passes, 4 callbacks that stay registered, 3 threads that register and remove callbacks
    // in a loop.
    constexpr int kPasses = 2000;
    constexpr int kStable = 4;
    constexpr int kChurners = 3;

    struct PassCounter : ICallback<int>
    {
        // Plain int because only the notifier thread writes it; it is read after that thread is
        // joined.
        int last = 0;
        std::atomic<int> faults{0};
        void onCallback(const int& pass) override
        {
            // Any gap or repeat in the pass numbers counts as a fault.
            if (pass != last + 1)
                ++faults;
            last = pass;
        }
    };
    struct Transient : ICallback<int>
    {
        // Set only after the holder has stopped reporting the entry as busy, so a call after that
        // is a fault.
        std::atomic<bool> removed{false};
        std::atomic<int>* faults = nullptr;
        void onCallback(const int&) override
        {
            if (removed)
                ++*faults;
        }
    };

    Holder holder;
    std::vector<PassCounter> stable(kStable);
    for (PassCounter& c : stable)
        ASSERT_EQ(holder.addCallback(&c), kOk);

    std::atomic<bool> done{false};
    std::atomic<int> transientFaults{0};
    std::vector<std::thread> churners;
    for (int t = 0; t < kChurners; ++t) {
        churners.emplace_back([&] {
            while (!done) {
                auto cb = std::make_unique<Transient>();
                cb->faults = &transientFaults;
                // Each object is new and not yet registered, so any result other than kOk is a
                // fault.
                if (holder.addCallback(cb.get()) != kOk)
                    ++transientFaults;
                Result r = holder.removeCallback(cb.get());
                // A busy entry goes when its call returns; wait until the holder no longer knows it.
                while (r == kBusy) {
                    std::this_thread::yield();
                    r = holder.removeCallback(cb.get());
                }
                // kNotFound is allowed alongside kOk, since a busy entry may already have been
                // dropped when its call returned.
                if (r != kOk && r != kNotFound)
                    ++transientFaults;
                // Set just before the unique_ptr frees the object at the end of the iteration.
                cb->removed = true;
            }
        });
    }
    std::thread notifier([&] {
        for (int pass = 1; pass <= kPasses; ++pass)
            holder.notify(pass);
        // Set only after the last pass, so the churner threads keep racing the whole time.
        done = true;
    });
    notifier.join();
    for (std::thread& t : churners)
        t.join();

    for (const PassCounter& c : stable) {
        // A last value of 2000 with no faults means each callback saw passes 1 to 2000 once each,
        // in order.
        EXPECT_EQ(c.last, kPasses);
        EXPECT_EQ(c.faults, 0);
    }
    EXPECT_EQ(transientFaults, 0);
}

// Several passes at once may call one callback twice (they share the per-pass flags), but nothing may crash,
// and removeAllCallbacks must leave the holder empty.
TEST(CallbackHolderTest, SeveralNotifiersAtOnceStaySound)
{
    // Five callbacks shared by four threads that each call notify 500 times.
    Holder holder;
    std::vector<ActionCallback> callbacks(5);
    for (ActionCallback& c : callbacks)
        holder.addCallback(&c);
    std::vector<std::thread> notifiers;
    for (int t = 0; t < 4; ++t)
        notifiers.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                holder.notify(i);
        });
    for (std::thread& t : notifiers)
        t.join();
    for (ActionCallback& c : callbacks)
        EXPECT_GT(c.calls, 0);
    // Must empty the list even after the concurrent passes.
    EXPECT_EQ(holder.removeAllCallbacks(), kOk);
    for (ActionCallback& c : callbacks)
        EXPECT_EQ(holder.removeCallback(&c), kNotFound);
}
