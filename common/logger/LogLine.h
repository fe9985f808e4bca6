#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace nimbral::logger::internal {

// One committed record, as the appenders receive it.
template <typename Ch>
struct LogLine
{
    std::time_t time = 0; // seconds since the epoch, set at commit
    std::uint64_t pid = 0; // process id
    std::uint64_t threadId = 0; // the writing thread's system handle value
    std::int32_t level = 0; // ELogLevel
    std::basic_string<Ch> tag; // the writer's module name, e.g. "mainwindow"
    std::basic_string<Ch> text; // UTF-8 for char
};

} // namespace nimbral::logger::internal
