#pragma once

// The lines the process-wide logger lets through while it lives, as "<level> <tag>: <text>". It sets the logger's
// threshold and is its only appender meanwhile; at its end logging is off again and the appenders are gone.

#include "logger/LogAppender.h"
#include "logger/LogLevel.h"
#include "logger/LogSender.h"

#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace qvtest {

class CapturedLog : public nimbral::logger::internal::LogAppender<char>
{
public:
    explicit CapturedLog(nimbral::logger::ELogLevel threshold)
        : LogAppender(4244)
    {
        auto* sender = nimbral::logger::internal::LogSender<char>::instance();
        sender->setLevel(threshold);
        sender->appenders().add(this);
    }
    ~CapturedLog() override
    {
        auto* sender = nimbral::logger::internal::LogSender<char>::instance();
        sender->setLevel(0);
        sender->appenders().clear();
    }

    void append(
        std::time_t, unsigned long long, unsigned long long, int level, char const* tag, char const* text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(
            std::to_string(level) + " " + (tag != nullptr ? tag : "") + ": " + (text != nullptr ? text : ""));
    }
    bool autoDelete() override { return false; }

    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace qvtest
