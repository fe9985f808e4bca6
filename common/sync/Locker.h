#pragma once

#include "sync/Lockable.h"

#include <mutex>

namespace nimbral::sync {

// A recursive lock: the holding thread may lock it again and must unlock it as often.
class Locker : public ILockable
{
public:
    void lock() override { m_mutex.lock(); }
    void unlock() override { m_mutex.unlock(); }
    bool tryLock() override { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

} // namespace nimbral::sync
