/*
 * Writes a byte count in binary units, walking a table from gigabytes down and writing each unit
 * whose threshold the size reaches.
 */
#include "thisapp/SizeText.h"

namespace thisapp {

std::string sizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kKiB = 1024;
    constexpr std::uint64_t kMiB = kKiB * 1024;
    constexpr std::uint64_t kGiB = kMiB * 1024;
    struct SUnit
    {
        // The unit is written from this size on.
        std::uint64_t from;
        std::uint64_t count;
        char const* name;
    };
    SUnit const units[] = {
        {kGiB, bytes / kGiB, "GB"},
        {kMiB, (bytes / kMiB) % 1024, "MB"},
        {kKiB, (bytes / kKiB) % 1024, "KB"},
        {0, bytes % kKiB, "B"},
    };
    std::string text;
    for (SUnit const& unit : units) {
        // Thresholds fall down the table, so every unit below the first one written follows it:
        // 1536 gives "1KB 512B".
        if (bytes >= unit.from)
            text += (text.empty() ? "" : " ") + std::to_string(unit.count) + unit.name;
    }
    return text;
}

} // namespace thisapp
