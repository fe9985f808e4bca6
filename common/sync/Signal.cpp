/*
 * Keeps Signal's flag under a mutex. set wakes every waiter on the condition variable, wait blocks
 * on it, and waitFor polls instead.
 */
#include "sync/Signal.h"

#include <unistd.h>

namespace nimbral::sync {

namespace {
constexpr unsigned long PollStepMs = 100;
}

gen::Result Signal::set()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_flag)
        return {};
    m_flag = true;
    lock.unlock();
    m_cond.notify_all();
    return {};
}

gen::Result Signal::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flag = false;
    return {};
}

bool Signal::wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [this] { return m_flag; });
    return true;
}

bool Signal::isSet()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_flag;
}

bool Signal::waitFor(unsigned long ms)
{
    bool flag = isSet();
    if (flag || ms == 0)
        return flag;
    // elapsed counts the step about to be slept, so waitFor(250) sleeps three steps, about 300 ms,
    // before returning false.
    for (unsigned long elapsed = PollStepMs;; elapsed += PollStepMs) {
        usleep(PollStepMs * 1000);
        flag = isSet();
        if (flag || elapsed >= ms)
            return flag;
    }
}

} // namespace nimbral::sync
