/*
 * Keeps one reference-counted logger per character type. instance() creates it lazily, addRef()
 * and release() change its count under the counter lock and delete it when the count reaches 0,
 * and setLevel() and isEnabled() share the threshold under a separate level lock.
 */
#include "logger/LogSender.h"

#include "logger/LogLevel.h"

#include <mutex>

namespace nimbral::logger::internal {

sync::Locker NIMBRAL_GLOBAL_LOGGER_COUNTER_GUARD;
sync::Locker NIMBRAL_GLOBAL_LOGGER_LEVEL_GUARD;

template <typename Ch>
LogSender<Ch>* LogSender<Ch>::m_pInstance = nullptr;

template <typename Ch>
LogSender<Ch>* LogSender<Ch>::instance()
{
    // The counter lock also guards m_pInstance, so creating the logger here cannot race with
    // release() deleting it and clearing the pointer.
    std::lock_guard<sync::Locker> guard(NIMBRAL_GLOBAL_LOGGER_COUNTER_GUARD);
    if (m_pInstance == nullptr)
        m_pInstance = new LogSender();
    return m_pInstance;
}

template <typename Ch>
void LogSender<Ch>::setLevel(int level)
{
    const bool known = level >= ELogLevel::Off && level <= ELogLevel::Trace;
    std::lock_guard<sync::Locker> guard(NIMBRAL_GLOBAL_LOGGER_LEVEL_GUARD);
    m_level = known ? level : ELogLevel::Off;
}

template <typename Ch>
long LogSender<Ch>::addRef()
{
    std::lock_guard<sync::Locker> guard(NIMBRAL_GLOBAL_LOGGER_COUNTER_GUARD);
    return ++m_refCount;
}

template <typename Ch>
long LogSender<Ch>::release()
{
    std::lock_guard<sync::Locker> guard(NIMBRAL_GLOBAL_LOGGER_COUNTER_GUARD);
    if (m_refCount > 0)
        --m_refCount;
    // The count is copied first because the members are gone after the delete below.
    const long count = m_refCount;
    if (count == 0) {
        if (m_pInstance == this)
            m_pInstance = nullptr;
        delete this;
    }
    return count;
}

template <typename Ch>
bool LogSender<Ch>::isEnabled(int level)
{
    std::lock_guard<sync::Locker> guard(NIMBRAL_GLOBAL_LOGGER_LEVEL_GUARD);
    // Example: with threshold 3, levels 1 to 3 pass and level 4 is dropped; level 0 never passes.
    return level != ELogLevel::Off && m_level != ELogLevel::Off && m_level >= level;
}

template <typename Ch>
void LogSender<Ch>::send(LogLine<Ch> const& line)
{
    m_appenders.send(line);
}

template class LogSender<char>;

} // namespace nimbral::logger::internal
