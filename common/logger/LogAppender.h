#pragma once

#include <ctime>

namespace nimbral::logger::internal {

// An output of the logger. The registry calls append for every record the level lets through, from whichever
// thread logged it, and never while holding its own lock.
template <typename Ch>
class LogAppender
{
public:
    explicit LogAppender(unsigned long long id)
        : m_id(id)
    { }
    virtual ~LogAppender() = default;

    LogAppender(LogAppender const&) = delete;
    LogAppender& operator=(LogAppender const&) = delete;

    // tag and text may be null.
    virtual void append(
        std::time_t time, unsigned long long pid, unsigned long long threadId, int level, Ch const* tag, Ch const* text)
        = 0;
    // Whether the registry deletes the appender when it lets go of it.
    virtual bool autoDelete() = 0;

    unsigned long long id() const { return m_id; }

private:
    const unsigned long long m_id;
};

} // namespace nimbral::logger::internal
