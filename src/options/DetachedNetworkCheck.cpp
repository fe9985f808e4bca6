#include "options/DetachedNetworkCheck.h"

#include "thread/Runnable.h"
#include "thread/Thread.h"
#include "web/HttpChecker.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace thisapp {

namespace {

using Deliver = std::function<void(SNetworkCheckOutcome)>;

// One check on a thread of its own. It holds the check and the way back to the waiter, so it may outlive both the
// dialog that started it and the waiter.
class CCheckRun : public nimbral::thread::IRunnable
{
public:
    CCheckRun(std::shared_ptr<INetworkCheck> check, nimbral::web::internal::NetProxy<char> proxy, Deliver deliver)
        : m_check(std::move(check))
        , m_proxy(std::move(proxy))
        , m_deliver(std::move(deliver))
    {
        m_thread.setRunnable(this);
    }

    nimbral::gen::Result run(unsigned long /*threadId*/, long long /*param*/) override
    {
        // The proxy, with its password, goes with the run; the registry may keep this object a while longer.
        nimbral::web::internal::NetProxy<char> const proxy = std::move(m_proxy);
        m_deliver(checkOnce(proxy));
        return {};
    }

    nimbral::gen::Result start() { return m_thread.start(); }
    void stop() { m_check->stop(); }
    bool isRunning() { return m_thread.isRunning(); }
    bool waitFor(std::chrono::milliseconds time)
    {
        return m_thread.waitFor(static_cast<unsigned long>(time.count())) == nimbral::thread::Thread::Finished;
    }

private:
    // Whatever ends the check, its waiter gets an outcome: one that throws has failed inside the program.
    SNetworkCheckOutcome checkOnce(nimbral::web::internal::NetProxy<char> const& proxy) noexcept
    {
        try {
            return m_check->check(proxy);
        } catch (...) {
            return {{nimbral::curl::failureOfCurrentException(), {}, {}}, 0};
        }
    }

    std::shared_ptr<INetworkCheck> const m_check;
    nimbral::web::internal::NetProxy<char> m_proxy;
    Deliver const m_deliver;
    // Last, so that it is destroyed first: its teardown waits for the run, which uses the members above.
    nimbral::thread::Thread m_thread;
};

// The checks of the process whose threads may still run. A run is forgotten (and its thread joined) only once it
// has ended.
class CCheckRegistry
{
public:
    // Never destroyed: a check may still run while the program's globals are torn down, and the teardown of a
    // thread waits for its run.
    static CCheckRegistry& instance()
    {
        static auto* const registry = new CCheckRegistry();
        return *registry;
    }

    nimbral::gen::Result launch(std::shared_ptr<CCheckRun> const& run)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        forgetEnded();
        nimbral::gen::Result const started = run->start();
        if (started.isOk())
            m_runs.push_back(run);
        return started;
    }

    bool endAll(std::chrono::milliseconds bound)
    {
        auto const deadline = std::chrono::steady_clock::now() + bound;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto const& run : m_runs)
            run->stop();
        for (auto const& run : m_runs) {
            auto const left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            run->waitFor(std::max(left, std::chrono::milliseconds(0)));
        }
        forgetEnded();
        return m_runs.empty();
    }

private:
    CCheckRegistry() = default;

    void forgetEnded()
    {
        m_runs.erase(std::remove_if(m_runs.begin(), m_runs.end(), [](auto const& run) { return !run->isRunning(); }),
            m_runs.end());
    }

    std::mutex m_mutex;
    std::vector<std::shared_ptr<CCheckRun>> m_runs;
};

} // namespace

CDetachedNetworkCheck::CDetachedNetworkCheck(std::chrono::milliseconds grace)
    : m_grace(grace)
{ }

std::optional<SNetworkCheckOutcome> CDetachedNetworkCheck::run(
    std::shared_ptr<INetworkCheck> const& check, nimbral::web::internal::NetProxy<char> const& proxy)
{
    std::shared_ptr<SShared> const shared = m_shared;
    {
        std::lock_guard<std::mutex> guard(shared->mutex);
        if (shared->givenUp)
            return std::nullopt;
        shared->outcome.reset();
    }
    // The run keeps the shared record alive for as long as it needs it.
    auto const checkRun = std::make_shared<CCheckRun>(check, proxy, [shared](SNetworkCheckOutcome outcome) {
        std::lock_guard<std::mutex> guard(shared->mutex);
        shared->outcome = std::move(outcome);
        shared->changed.notify_all();
    });
    // Launched outside the record's lock: the registry's end waits for runs that deliver under that lock.
    // No system thread could be made for the check: the thread's own {5,303}.
    nimbral::gen::Result const launched = CCheckRegistry::instance().launch(checkRun);
    if (launched.isSet())
        return SNetworkCheckOutcome{{launched, {}, {}}, 0};

    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->changed.wait(lock, [&shared] { return shared->outcome.has_value() || shared->givenUp; });
    if (!shared->outcome)
        shared->changed.wait_for(lock, m_grace, [&shared] { return shared->outcome.has_value(); });
    return shared->outcome;
}

void CDetachedNetworkCheck::giveUp()
{
    std::lock_guard<std::mutex> guard(m_shared->mutex);
    m_shared->givenUp = true;
    m_shared->changed.notify_all();
}

bool CDetachedNetworkCheck::endAll(std::chrono::milliseconds bound)
{
    return CCheckRegistry::instance().endAll(bound);
}

void CDetachedNetworkCheck::endAllBeforeExit(int exitCode)
{
    if (endAll(kExitWait))
        return;
    // A check stuck where its stop cannot reach it (a name lookup in the C library) would run on into the
    // teardown of the globals it logs through; nothing of the program needs that teardown any more.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

} // namespace thisapp
