#pragma once

#include "sync/Lockable.h"

#include <mutex>
#include <utility>

namespace nimbral::sync::internal {

// A value kept together with the lock that guards it. The usual access is a whole copy taken or stored
// under the lock, so a reader never sees a half-written value; `with` runs a short edit under the lock.
template <class L, class T>
class SafeData : public ILockable
{
public:
    SafeData() = default;
    explicit SafeData(T value)
        : m_value(std::move(value))
    { }
    SafeData(SafeData const&) = delete;
    SafeData& operator=(SafeData const&) = delete;

    void lock() override { m_locker.lock(); }
    void unlock() override { m_locker.unlock(); }
    bool tryLock() override { return m_locker.tryLock(); }

    T get() const
    {
        std::lock_guard<L> guard(m_locker);
        return m_value;
    }

    void set(T value)
    {
        std::lock_guard<L> guard(m_locker);
        m_value = std::move(value);
    }

    // Calls fn(T&) with the lock held and returns what fn returns.
    template <class Fn>
    decltype(auto) with(Fn&& fn)
    {
        std::lock_guard<L> guard(m_locker);
        return std::forward<Fn>(fn)(m_value);
    }

    template <class Fn>
    decltype(auto) with(Fn&& fn) const
    {
        std::lock_guard<L> guard(m_locker);
        return std::forward<Fn>(fn)(static_cast<T const&>(m_value));
    }

    // Direct access; only while the caller holds this object's lock.
    T& value() noexcept { return m_value; }
    T const& value() const noexcept { return m_value; }

private:
    mutable L m_locker;
    T m_value{};
};

} // namespace nimbral::sync::internal
