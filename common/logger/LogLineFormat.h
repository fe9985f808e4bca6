#pragma once

#include <ctime>
#include <string>

namespace nimbral::logger::internal {

// Appends one log file line, without its line feed, to out:
//   [2026.12.12 09:15:07:000] [ERROR] [00812] [123145302839296] [mainwindow] text
// The date part (local time, milliseconds always 0) is left out when time <= 0. A level outside 0-6 shows as its
// number in five places. tag and text may be null.
void formatLogLine(std::string& out, std::time_t time, unsigned long long pid, unsigned long long threadId, int level,
    char const* tag, char const* text);

} // namespace nimbral::logger::internal
