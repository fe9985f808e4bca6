#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace qvtest {

// Local time as zone gives it, for this process and the programs it starts, until the guard goes: times written in
// local time then read the same on every machine.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(char const* zone)
    {
        if (char const* const old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(ScopedTimeZone const&) = delete;
    ScopedTimeZone& operator=(ScopedTimeZone const&) = delete;

private:
    std::optional<std::string> m_old;
};

} // namespace qvtest
