#pragma once

#include "err/Result.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"
#include "thread/Runnable.h"

#include <atomic>
#include <cstdint>
#include <future>

namespace nimbral::thread {

class IThread
{
public:
    virtual ~IThread() = default;
    virtual void setRunnable(IRunnable* runnable) = 0;
    virtual gen::Result start() = 0;
    virtual gen::Result start(long long param) = 0;
    virtual int wait() = 0;
    virtual int waitFor(unsigned long ms) = 0;
    virtual unsigned long id() = 0;
    virtual long reserved() = 0;
    virtual bool isRunning() = 0;
    virtual gen::Result lastResult() = 0;
    virtual int userValue() = 0;
    virtual void setUserValue(int value) = 0;
};

// Runs a registered IRunnable on a new system thread and keeps what run returned. It can be started again
// once a run has ended. Destroying it waits for a run still in progress, so owners make their runnable
// return first.
class Thread : public IThread
{
public:
    // Results of wait and waitFor.
    enum EWait : int
    {
        Finished = 0,
        TimedOut = 1,
        NeverStarted = 2
    };

    Thread() = default;
    Thread(Thread const&) = delete;
    Thread& operator=(Thread const&) = delete;

    void setId(unsigned long id) { m_id.store(id); }

    // Not owned; the caller keeps it alive while the thread may run.
    void setRunnable(IRunnable* runnable) override { m_runnable = runnable; }
    // {5,300} no runnable, {5,8} still running, {5,303} no system thread could be created.
    gen::Result start() override { return start(0); }
    gen::Result start(long long param) override;
    int wait() override;
    int waitFor(unsigned long ms) override;
    unsigned long id() override { return static_cast<unsigned long>(m_id.load()); }
    long reserved() override { return 0; }
    bool isRunning() override { return m_running.load(); }
    gen::Result lastResult() override { return m_lastResult.get(); }
    int userValue() override { return m_userValue.load(); }
    void setUserValue(int value) override { m_userValue.store(value); }

private:
    void threadFunction(IRunnable* runnable, long long param);

    std::atomic<std::uint64_t> m_id{1};
    IRunnable* m_runnable = nullptr;
    sync::internal::SafeData<sync::Locker, gen::Result> m_lastResult;
    std::atomic<std::int32_t> m_userValue{0};
    std::atomic<bool> m_running{false};
    std::shared_future<void> m_future;
};

} // namespace nimbral::thread
