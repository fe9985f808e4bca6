// The stretches of a file that hold data and the holes between them, and the copy and clearing of a stretch: what
// the write in place keeps of a file, copies back and punches out rests on these.
#include "TempDir.h"

#include "io/UniqueFd.h"
#include "thisapp/FileRanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using nimbral::io::CUniqueFd;
using thisapp::internal::SByteRange;

std::vector<std::pair<off_t, off_t>> pairs(std::vector<SByteRange> const& ranges)
{
    std::vector<std::pair<off_t, off_t>> out;
    for (SByteRange const& range : ranges)
        out.emplace_back(range.begin, range.end);
    return out;
}

CUniqueFd openNew(TempDir const& dir, std::string const& name)
{
    return CUniqueFd(::open(dir.path(name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
}

std::string readAll(int fd, off_t size)
{
    std::string bytes(static_cast<std::size_t>(size), '?');
    EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(size));
    return bytes;
}

struct SHolesCase
{
    char const* name;
    std::vector<SByteRange> data;
    off_t size;
    std::vector<std::pair<off_t, off_t>> holes;
};

TEST(FileRanges, HolesAreWhatLiesBetweenTheDataWithinTheSize)
{
    std::vector<SHolesCase> const cases = {
        {"an empty file", {}, 0, {}},
        {"no data at all", {}, 100, {{0, 100}}},
        {"data throughout", {{0, 100}}, 100, {}},
        {"a hole at the start", {{40, 100}}, 100, {{0, 40}}},
        {"a hole at the end", {{0, 60}}, 100, {{60, 100}}},
        {"holes around and between", {{10, 20}, {30, 40}}, 50, {{0, 10}, {20, 30}, {40, 50}}},
        {"ranges that meet", {{0, 10}, {10, 20}}, 20, {}},
    };
    for (SHolesCase const& c : cases)
        EXPECT_EQ(pairs(thisapp::internal::holesBetween(c.data, c.size)), c.holes) << c.name;
}

// Whether the file system tells holes or not, the data lies within the ranges found, in order, and every byte outside
// them reads as zero.
TEST(FileRanges, DataRangesHoldEveryByteWrittenAndOnlyZerosLieOutside)
{
    TempDir const dir;
    CUniqueFd const fd = openNew(dir, "sparse");
    ASSERT_TRUE(fd);
    off_t const block = 1 << 20;
    off_t const size = 8 * block;
    std::string const data(static_cast<std::size_t>(block), 'd');
    for (off_t at : {block, 5 * block})
        ASSERT_EQ(::pwrite(fd.get(), data.data(), data.size(), at), static_cast<ssize_t>(data.size()));
    ASSERT_EQ(::ftruncate(fd.get(), size), 0);

    std::vector<SByteRange> ranges;
    ASSERT_EQ(thisapp::internal::dataRanges(fd.get(), size, ranges), 0);
    std::string const bytes = readAll(fd.get(), size);
    std::vector<bool> inRange(static_cast<std::size_t>(size), false);
    off_t last = 0;
    for (SByteRange const& range : ranges) {
        EXPECT_LE(last, range.begin);
        EXPECT_LT(range.begin, range.end);
        EXPECT_LE(range.end, size);
        last = range.end;
        for (off_t at = range.begin; at < range.end; ++at)
            inRange[static_cast<std::size_t>(at)] = true;
    }
    for (off_t at = 0; at < size; ++at) {
        if (!inRange[static_cast<std::size_t>(at)]) {
            ASSERT_EQ(bytes[static_cast<std::size_t>(at)], '\0') << "at " << at;
        }
    }
    for (off_t at : {block, 5 * block, 2 * block - 1, 6 * block - 1})
        EXPECT_TRUE(inRange[static_cast<std::size_t>(at)]) << "at " << at;
    EXPECT_EQ(thisapp::internal::bytesIn(ranges), std::count(inRange.begin(), inRange.end(), true));
}

// A copy goes to the same offsets, tells each block, and ends with what the teller gives or with EIO where the
// source ends early; a cleared stretch reads as zeros and leaves its neighbours alone.
TEST(FileRanges, CopyAndClearKeepOffsetsAndEndWhereTold)
{
    TempDir const dir;
    CUniqueFd const from = openNew(dir, "from");
    CUniqueFd const to = openNew(dir, "to");
    ASSERT_TRUE(from && to);
    std::string const source = "0123456789abcdefghij";
    ASSERT_EQ(::pwrite(from.get(), source.data(), source.size(), 0), static_cast<ssize_t>(source.size()));
    ASSERT_EQ(::ftruncate(to.get(), 20), 0);
    std::vector<char> buffer(4);

    std::vector<off_t> told;
    auto const tell = [&told](off_t bytes) {
        told.push_back(bytes);
        return 0;
    };
    EXPECT_EQ(thisapp::internal::copyRange(from.get(), to.get(), {5, 15}, buffer, tell), 0);
    EXPECT_EQ(told, (std::vector<off_t>{4, 4, 2}));
    EXPECT_EQ(readAll(to.get(), 20), std::string(5, '\0') + "56789abcde" + std::string(5, '\0'));

    int calls = 0;
    EXPECT_EQ(thisapp::internal::copyRange(
                  from.get(), to.get(), {0, 20}, buffer, [&calls](off_t) { return ++calls == 2 ? ECANCELED : 0; }),
        ECANCELED);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(readAll(to.get(), 20).substr(0, 8), "01234567");

    EXPECT_EQ(thisapp::internal::copyRange(from.get(), to.get(), {16, 30}, buffer, tell), EIO);

    EXPECT_EQ(thisapp::internal::clearRange(to.get(), {2, 6}, buffer), 0);
    EXPECT_EQ(readAll(to.get(), 8), std::string("01") + std::string(4, '\0') + "67");
}

} // namespace
