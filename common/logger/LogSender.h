#pragma once

#include "logger/LogAppenders.h"
#include "logger/LogLine.h"
#include "sync/Locker.h"

namespace nimbral::logger::internal {

// Guard the singleton pointer with its reference count, and the threshold. Both exist before main starts.
extern sync::Locker NIMBRAL_GLOBAL_LOGGER_COUNTER_GUARD;
extern sync::Locker NIMBRAL_GLOBAL_LOGGER_LEVEL_GUARD;

template <typename Ch>
class ILogSenderBase
{
public:
    virtual ~ILogSenderBase() = default;
    virtual long addRef() = 0;
    virtual long release() = 0;
    virtual bool isEnabled(int level) = 0;
    virtual void send(LogLine<Ch> const& line) = 0;
};

// The process-wide logger. The first instance() creates it with one reference, which belongs to the application
// and is given back with release() at shut-down; records hold a reference of their own while they live.
template <typename Ch>
class LogSender final : public ILogSenderBase<Ch>
{
public:
    // The singleton, created on first use (no appenders, threshold 0). Adds no reference.
    static LogSender* instance();

    // Threshold 0-6; any other value switches logging off.
    void setLevel(int level);

    long addRef() override;
    // Deletes the logger when the count drops to 0; a later instance() creates a fresh one.
    long release() override;
    // True when level != 0, the threshold != 0 and the threshold >= level.
    bool isEnabled(int level) override;
    void send(LogLine<Ch> const& line) override;

    LogAppenders<Ch>& appenders() { return m_appenders; }

private:
    LogSender() = default;
    ~LogSender() override = default;

    LogAppenders<Ch> m_appenders;
    int m_level = 0;
    long m_refCount = 1;

    static LogSender* m_pInstance;
};

extern template class LogSender<char>;

} // namespace nimbral::logger::internal
