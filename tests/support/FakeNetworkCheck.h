#pragma once

// A network check for the options tests that goes nowhere: it answers with a set outcome, at once, or once it is
// stopped, or (stuck) once the test releases it whatever its stop says, as a check held in a name lookup of the C
// library. Every wait is bounded, so a caller that wrongly waits for it fails its test instead of hanging it.

#include "options/NetworkCheck.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace optionstest {

class FakeNetworkCheck : public thisapp::INetworkCheck
{
public:
    using NetProxy = nimbral::web::internal::NetProxy<char>;

    enum EWait
    {
        Answer,
        UntilStopped,
        UntilReleased
    };

    static constexpr std::chrono::seconds kBound{20};

    explicit FakeNetworkCheck(thisapp::SNetworkCheckOutcome outcome = {}, EWait wait = Answer)
        : m_outcome(std::move(outcome))
        , m_wait(wait)
    { }

    thisapp::SNetworkCheckOutcome check(NetProxy const& proxy) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_proxies.push_back(proxy);
        m_finished = false;
        m_changed.notify_all();
        if (m_wait == UntilStopped)
            m_changed.wait_for(lock, kBound, [this] { return m_stopped; });
        if (m_wait == UntilReleased)
            m_changed.wait_for(lock, kBound, [this] { return m_released; });
        m_finished = true;
        m_changed.notify_all();
        return m_outcome;
    }
    void stop() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

    // How the checks from now on answer.
    void answerWith(thisapp::SNetworkCheckOutcome outcome, EWait wait)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_outcome = std::move(outcome);
        m_wait = wait;
        m_released = false;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

    // Waits (bounded) until the given number of checks has begun.
    bool waitForChecks(std::size_t count, std::chrono::milliseconds bound = kBound)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, bound, [this, count] { return m_proxies.size() >= count; });
    }
    void waitUntilStarted() { waitForChecks(1); }
    // Whether the last check that began has returned.
    bool waitUntilFinished()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kBound, [this] { return m_finished; });
    }
    bool isFinished()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_finished;
    }
    // The proxy of every check, in order.
    std::vector<NetProxy> proxies()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_proxies;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    thisapp::SNetworkCheckOutcome m_outcome;
    EWait m_wait;
    std::vector<NetProxy> m_proxies;
    bool m_stopped = false;
    bool m_released = false;
    bool m_finished = false;
};

} // namespace optionstest
