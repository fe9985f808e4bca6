// Sizes as the file details, the notice of backup copies, the log and qv-bench write them.

#include "thisapp/SizeText.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(SizeText, WritesEveryUnitFromTheLargestOneReachedDownToBytes)
{
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    struct SCase
    {
        std::uint64_t bytes;
        char const* text;
    };
    SCase const cases[] = {
        {0, "0B"},
        {1023, "1023B"},
        {1024, "1KB 0B"},
        {1536, "1KB 512B"},
        {40000, "39KB 64B"},
        {1048575, "1023KB 1023B"},
        {1048576, "1MB 0KB 0B"},
        {1048579, "1MB 0KB 3B"},
        {kGiB - 1, "1023MB 1023KB 1023B"},
        {kGiB, "1GB 0MB 0KB 0B"},
        {3 * kGiB + 5, "3GB 0MB 0KB 5B"},
        // Gigabytes are not reduced further.
        {std::uint64_t{1} << 42, "4096GB 0MB 0KB 0B"},
        {~std::uint64_t{0}, "17179869183GB 1023MB 1023KB 1023B"},
    };
    for (SCase const& c : cases)
        EXPECT_EQ(thisapp::sizeText(c.bytes), c.text) << c.bytes;
}

} // namespace
