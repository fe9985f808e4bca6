#pragma once

namespace nimbral::sync {

// A lock behind an interface; usable with std::lock_guard and std::unique_lock.
class ILockable
{
public:
    virtual ~ILockable() = default;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual bool tryLock() = 0;
};

} // namespace nimbral::sync
