/*
 * Appends one log file line to out: a local-time date field only when time is positive, then the
 * level's short name, the pid and thread id zero-padded, the bracketed tag and the text.
 */
#include "logger/LogLineFormat.h"

#include "logger/LogLevel.h"

#include <cstdio>

namespace nimbral::logger::internal {

void formatLogLine(std::string& out, std::time_t time, unsigned long long pid, unsigned long long threadId, int level,
    char const* tag, char const* text)
{
    char field[64];
    if (time > 0) {
        std::tm local{};
        ::localtime_r(&time, &local);
        std::snprintf(field, sizeof field, "[%04i.%02i.%02i %02i:%02i:%02i:%03i] ", local.tm_year + 1900,
            local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0);
        out += field;
    }

    out += '[';
    if (const SLogLevelName* name = findLogLevelName(level))
        out += name->shortName;
    else {
        // A level without a row, such as 9, shows as [00009].
        std::snprintf(field, sizeof field, "%05i", level);
        out += field;
    }
    // The widths are minimums: pid 812 gives [00812], while a longer thread id prints whole.
    std::snprintf(field, sizeof field, "] [%05llu] [%08llu] [", pid, threadId);
    out += field;
    if (tag != nullptr)
        out += tag;
    out += "] ";
    if (text != nullptr)
        out += text;
}

} // namespace nimbral::logger::internal
