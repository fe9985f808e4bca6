#include "thread/Thread.h"

#include <chrono>

namespace nimbral::thread {

namespace {

constexpr gen::Result Busy{5, 8};
constexpr gen::Result NoRunnable{5, 300};
constexpr gen::Result LaunchFailed{5, 303};
// A runnable must not throw; when one does, its run counts as failed by an exception of unknown type.
constexpr gen::Result RunThrew{53, 6};
// The farthest deadline waitFor sets: nobody waits longer, and adding it to the clock's present time stays far
// inside the clock's range, which the largest count of milliseconds would overflow.
constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours(24 * 365 * 100);

bool isUnfinished(std::shared_future<void> const& future)
{
    return future.valid() && future.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

// Clears the running flag however the run ends.
class RunningFlagReset
{
public:
    explicit RunningFlagReset(std::atomic<bool>& flag)
        : m_flag(flag)
    { }
    ~RunningFlagReset() { m_flag.store(false); }

private:
    std::atomic<bool>& m_flag;
};

} // namespace

gen::Result Thread::start(long long param)
{
    IRunnable* runnable = m_runnable;
    if (runnable == nullptr)
        return NoRunnable;
    if (isUnfinished(m_future))
        return Busy;
    bool expected = false;
    if (!m_running.compare_exchange_strong(expected, true))
        return Busy;
    m_lastResult.set({});
    try {
        m_future = std::async(std::launch::async, &Thread::threadFunction, this, runnable, param).share();
    } catch (...) {
        m_running.store(false);
        return LaunchFailed;
    }
    return {};
}

void Thread::threadFunction(IRunnable* runnable, long long param)
{
    RunningFlagReset reset(m_running);
    gen::Result result;
    try {
        result = runnable->run(id(), param);
    } catch (...) {
        result = RunThrew;
    }
    m_lastResult.set(result);
}

int Thread::wait()
{
    if (!m_future.valid())
        return NeverStarted;
    m_future.wait();
    return Finished;
}

int Thread::waitFor(unsigned long ms)
{
    if (!m_future.valid())
        return NeverStarted;
    auto const wait
        = ms < static_cast<unsigned long>(kLongestWait.count()) ? std::chrono::milliseconds(ms) : kLongestWait;
    auto const deadline = std::chrono::steady_clock::now() + wait;
    return m_future.wait_until(deadline) == std::future_status::ready ? Finished : TimedOut;
}

} // namespace nimbral::thread
