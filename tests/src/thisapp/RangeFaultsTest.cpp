// The clearing and writing of a file's stretches where the file system punches no holes, or a write takes nothing
// (FileSystemFaults.h): zeros, never old data, land where a hole was, a refused punch fails nothing, and a write that
// takes nothing ends with an error instead of being asked again for ever.
#include "FileSystemFaults.h"
#include "TempDir.h"

#include "io/UniqueFd.h"
#include "thisapp/FileRanges.h"
#include "thisapp/InPlaceWrite.h"
#include "thisapp/JobCodes.h"
#include "thisapp/OutputHooks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using nimbral::io::CUniqueFd;
using thisapp::internal::EInPlaceStep;
using thisapp::internal::SByteRange;

std::string bytesOf(std::size_t count, char seed)
{
    std::string bytes(count, '\0');
    for (std::size_t at = 0; at < count; ++at)
        bytes[at] = static_cast<char>(seed + at * 7 + 1 + at % 5);
    return bytes;
}

std::string readAll(int fd, off_t size)
{
    std::string bytes(static_cast<std::size_t>(size), '?');
    EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(size));
    return bytes;
}

class RangeFaults : public testing::Test
{
protected:
    void TearDown() override
    {
        qvtest::refuseHolePunching(false);
        qvtest::writeNothing(0);
    }

    CUniqueFd openNew(std::string const& name) const
    {
        return CUniqueFd(::open(m_dir.path(name).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    }

    TempDir m_dir;
};

// Where no hole can be punched the stretch is written over with zeros, whatever the buffer held before.
TEST_F(RangeFaults, ARefusedPunchClearsWithZeros)
{
    CUniqueFd const fd = openNew("file");
    ASSERT_TRUE(fd);
    std::string const old = bytesOf(40, 'a');
    ASSERT_EQ(::pwrite(fd.get(), old.data(), old.size(), 0), static_cast<ssize_t>(old.size()));
    std::vector<char> buffer(8, 'x');
    qvtest::refuseHolePunching(true);

    EXPECT_EQ(thisapp::internal::clearRange(fd.get(), {5, 27}, buffer), 0);

    EXPECT_EQ(readAll(fd.get(), 40), old.substr(0, 5) + std::string(22, '\0') + old.substr(27));
}

// A write that takes nothing (and gives no errno) would be asked again for ever: it ends the write with EIO. Once
// written, what follows it would be taken again: the calls end at the first such write. Zeros from an empty buffer
// would be such writes, every one of them.
TEST_F(RangeFaults, AWriteThatTakesNothingIsAnError)
{
    CUniqueFd const fd = openNew("file");
    ASSERT_TRUE(fd);
    std::string const bytes = bytesOf(64, 'b');
    std::vector<char> buffer(16, 'x');
    struct SCase
    {
        char const* what;
        std::function<int()> call;
    };
    SCase const cases[] = {
        {"writeAll", [&] { return thisapp::internal::writeAll(fd.get(), bytes.data(), bytes.size(), 0); }},
        {"clearRange where no hole can be punched",
            [&] {
                return thisapp::internal::clearRange(fd.get(), {0, 64}, buffer);
            }},
        {"clearRange with an empty buffer where no hole can be punched",
            [&] {
                std::vector<char> empty;
                return thisapp::internal::clearRange(fd.get(), {0, 64}, empty);
            }},
    };
    qvtest::refuseHolePunching(true);
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // Asked again, the second write would take the bytes.
        qvtest::writeNothing(1);
        EXPECT_EQ(c.call(), EIO);
        qvtest::writeNothing(0);
    }
}

// A put-back over a file with holes, where none can be punched: the old holes are written with zeros, not with the
// old data that the buffer held last, and the put-back succeeds (the old contents are in the file, the copy gone), so
// the job fails only with the fault that ended its write.
TEST_F(RangeFaults, APutBackWithoutHolePunchingZerosTheOldHoles)
{
    off_t const block = 1 << 16;
    off_t const oldSize = 40 * block;
    std::string const out = m_dir.path("out");
    std::string old(static_cast<std::size_t>(oldSize), '\0');
    {
        CUniqueFd const fd = openNew("out");
        ASSERT_TRUE(fd);
        // Data, a hole, data, and a hole to the end: the last data copied back is followed by holes.
        for (SByteRange const range : {SByteRange{0, block}, SByteRange{20 * block, 22 * block}}) {
            std::string const data = bytesOf(static_cast<std::size_t>(range.end - range.begin), 'o');
            old.replace(static_cast<std::size_t>(range.begin), data.size(), data);
            ASSERT_EQ(::pwrite(fd.get(), data.data(), data.size(), range.begin), static_cast<ssize_t>(data.size()));
        }
        ASSERT_EQ(::ftruncate(fd.get(), oldSize), 0);
        std::vector<SByteRange> data;
        ASSERT_EQ(thisapp::internal::dataRanges(fd.get(), oldSize, data), 0);
        if (data.size() != 2)
            GTEST_SKIP() << "the file system tells no holes";
    }
    std::string const newer = bytesOf(static_cast<std::size_t>(oldSize + block), 'n');
    std::string const from = m_dir.write("from", newer);
    CUniqueFd const source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    CUniqueFd const folder(::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(source && folder);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    thisapp::internal::SOutputHooks hooks;
    hooks.inPlaceFault = [](EInPlaceStep step) { return step == EInPlaceStep::BeforeTruncate ? EIO : 0; };
    qvtest::refuseHolePunching(true);

    nimbral::gen::Result2 const result
        = thisapp::internal::writeInPlace({folder.get(), "out", thisapp::internal::SFileId::fromStat(info)},
            source.get(), static_cast<off_t>(newer.size()), {}, &hooks);

    EXPECT_EQ(result.primary, thisapp::codes::OutputNotSaved);
    EXPECT_EQ(m_dir.read("out"), old);
    std::set<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(m_dir.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"from", "out"}));
}

} // namespace
