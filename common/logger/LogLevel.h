#pragma once

#include <cstdint>

namespace nimbral::logger {

// The level of a record and the logger's threshold. A record passes when the threshold is not Off and is at least
// the record's level.
enum ELogLevel : std::int32_t
{
    Off = 0,
    Fatal = 1,
    Error = 2,
    Warning = 3,
    Information = 4,
    Debug = 5,
    Trace = 6,
};

struct SLogLevelName
{
    std::int32_t level;
    const char* shortName; // five letters, as in the log file
    const char* longName; // the full English name
};

inline constexpr SLogLevelName kLogLevelNames[] = {
    {Off, "OFFFF", "OFF"},
    {Fatal, "FATAL", "FATAL"},
    {Error, "ERROR", "ERROR"},
    {Warning, "WARNG", "WARNING"},
    {Information, "INFRM", "INFORMATION"},
    {Debug, "DEBUG", "DEBUG"},
    {Trace, "TRACE", "TRACE"},
};

// The row of a level, or null for a value outside 0-6.
constexpr const SLogLevelName* findLogLevelName(std::int32_t level)
{
    for (const SLogLevelName& row : kLogLevelNames) {
        if (row.level == level)
            return &row;
    }
    return nullptr;
}

} // namespace nimbral::logger
