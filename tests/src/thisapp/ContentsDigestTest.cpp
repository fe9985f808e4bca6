// The digest a contents mark carries: the same as one computed by other programs, for every size around the
// stretches it is hashed in, holes read as zeros, whether read from a file or handed over by a copy that skips the
// holes; a stop at any point and a short file end it with a code, not a digest.
#include "IndependentDigest.h"
#include "TempDir.h"

#include "io/UniqueFd.h"
#include "thisapp/ContentsDigest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using thisapp::internal::CDigestAlongside;
using thisapp::internal::contentsDigest;
using thisapp::internal::kDigestChunkBytes;
using SRange = std::pair<off_t, off_t>;

// Random bytes over [range.first, range.second) of the file open as fd.
void fillRandom(int fd, SRange range)
{
    std::mt19937 random(static_cast<unsigned>(range.first));
    std::vector<char> block(1 << 16);
    for (off_t at = range.first; at < range.second;) {
        std::size_t const count = static_cast<std::size_t>(std::min<off_t>(range.second - at, block.size()));
        for (char& c : block)
            c = static_cast<char>(random());
        EXPECT_EQ(::pwrite(fd, block.data(), count, at), static_cast<ssize_t>(count));
        at += static_cast<off_t>(count);
    }
}

// A file of size bytes: random data, or data with a hole between hole.first and hole.second.
std::string makeFile(TempDir const& dir, std::string const& name, off_t size, SRange hole = {})
{
    std::string const path = dir.path(name);
    nimbral::io::CUniqueFd const fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    EXPECT_TRUE(fd);
    for (off_t at = 0; at < size;) {
        off_t const end = std::min(size, at + (off_t(1) << 16));
        if (at < hole.first || at >= hole.second)
            fillRandom(fd.get(), {at, end});
        at = end;
    }
    EXPECT_EQ(::ftruncate(fd.get(), size), 0);
    return path;
}

// A file of size bytes that holds random data over ranges and holes elsewhere.
std::string makeSparseFile(TempDir const& dir, off_t size, std::vector<SRange> const& ranges)
{
    std::string const path = dir.path("sparse");
    nimbral::io::CUniqueFd const fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    EXPECT_TRUE(fd);
    for (SRange const& range : ranges)
        fillRandom(fd.get(), range);
    EXPECT_EQ(::ftruncate(fd.get(), size), 0);
    return path;
}

// Hands ranges of the file to digest as a copy that skips the holes would, in blocks of blockBytes.
void handRanges(
    CDigestAlongside& digest, std::string const& path, std::vector<SRange> const& ranges, std::size_t blockBytes)
{
    nimbral::io::CUniqueFd const fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::vector<char> block(blockBytes);
    for (SRange const& range : ranges) {
        for (off_t at = range.first; at < range.second;) {
            std::size_t const want = static_cast<std::size_t>(std::min<off_t>(range.second - at, blockBytes));
            ASSERT_EQ(::pread(fd.get(), block.data(), want, at), static_cast<ssize_t>(want));
            digest.hand(at, block, want);
            ASSERT_EQ(block.size(), blockBytes);
            at += static_cast<off_t>(want);
        }
    }
}

std::string digestOf(std::string const& path, off_t size, int& err)
{
    nimbral::io::CUniqueFd const fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string digest;
    err = contentsDigest(fd.get(), size, {}, digest);
    return digest;
}

TEST(ContentsDigest, IsWhatOtherProgramsComputeForEverySize)
{
    TempDir const dir;
    struct SCase
    {
        char const* what;
        off_t size;
        std::pair<off_t, off_t> hole;
    };
    off_t const chunk = kDigestChunkBytes;
    SCase const cases[] = {
        {"empty", 0, {}},
        {"one byte", 1, {}},
        {"one stretch but a byte", chunk - 1, {}},
        {"one stretch", chunk, {}},
        {"one stretch and a byte", chunk + 1, {}},
        {"many stretches", 9 * chunk + 12345, {}},
        {"a hole across two stretches", 3 * chunk, {chunk - 65536, 2 * chunk + 65536}},
        {"a hole at the end", 2 * chunk + 7, {chunk, 2 * chunk + 7}},
    };
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const file = makeFile(dir, "file", c.size, c.hole);
        int err = -1;
        std::string const digest = digestOf(file, c.size, err);
        EXPECT_EQ(err, 0);
        EXPECT_TRUE(thisapp::internal::isDigestText(digest)) << digest;
        EXPECT_EQ(digest, qvtest::independentDigestOf(file));
    }
}

TEST(ContentsDigest, AStopOrAShortFileEndsItWithACode)
{
    TempDir const dir;
    off_t const size = 6 * kDigestChunkBytes;
    std::string const file = makeFile(dir, "file", size);
    nimbral::io::CUniqueFd const fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    std::string digest = "unchanged";
    EXPECT_EQ(contentsDigest(
                  fd.get(), size, [] { return true; }, digest),
        ECANCELED);
    EXPECT_EQ(digest, "unchanged");
    EXPECT_EQ(contentsDigest(fd.get(), size + 1, {}, digest), EIO);
    EXPECT_EQ(digest, "unchanged");
}

// A copy hands over only what holds data, in blocks that need not meet the stretches; what it skips counts as the
// zeros it reads as, a stretch that is all hole included.
TEST(DigestAlongside, IsOfTheBytesHandedOverWithHolesAsZeros)
{
    TempDir const dir;
    struct SCase
    {
        char const* what;
        off_t size;
        std::vector<SRange> data;
        std::size_t blockBytes;
    };
    off_t const chunk = kDigestChunkBytes;
    SCase const cases[] = {
        {"nothing", 0, {}, 1 << 20},
        {"all hole, whole stretches", 3 * chunk, {}, 1 << 20},
        {"all hole, a shorter last stretch", 2 * chunk + 5, {}, 1 << 20},
        {"data across a stretch boundary", 2 * chunk, {{chunk - 1000, chunk + 1000}}, 1 << 20},
        {"a block across a stretch boundary", 2 * chunk, {{chunk - 1000, chunk + 1000}}, 4096},
        {"data in one stretch among holes", 5 * chunk + 1, {{3 * chunk + 7, 3 * chunk + 70000}}, 1 << 20},
        {"data at the very end", 2 * chunk + 9, {{2 * chunk, 2 * chunk + 9}}, 1 << 20},
        {"data in every stretch, holes between", 4 * chunk,
            {{0, 100}, {chunk + 5, chunk + 9}, {2 * chunk - 1, 2 * chunk + 1}, {4 * chunk - 3, 4 * chunk}}, 1 << 20},
        {"dense, blocks out of step with the stretches", 3 * chunk + 12345, {{0, 3 * chunk + 12345}}, (1 << 20) + 3},
    };
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const file = makeSparseFile(dir, c.size, c.data);
        CDigestAlongside digest(c.size, c.blockBytes);
        handRanges(digest, file, c.data, c.blockBytes);
        std::string text;
        EXPECT_EQ(digest.finish({}, text), 0);
        EXPECT_EQ(text, qvtest::independentDigestOf(file));
    }
}

// A stop ends the digest wherever it comes: before anything was handed over, once some was, or while finish waits for
// the threads still hashing (here: the zeros that close each of many stretches).
TEST(DigestAlongside, AStopEndsItWhereverItComes)
{
    TempDir const dir;
    off_t const size = 64 * kDigestChunkBytes;
    std::vector<SRange> everyStretch;
    for (off_t at = 0; at < size; at += kDigestChunkBytes)
        everyStretch.push_back({at, at + 1});
    std::string const file = makeSparseFile(dir, size, everyStretch);
    struct SCase
    {
        char const* what;
        std::size_t handed;
        // The asks of stopRequested that answer no before it answers yes.
        int goOnAsks;
    };
    SCase const cases[] = {
        {"before the first stretch", 0, 0},
        {"with some stretches handed over", everyStretch.size() / 2, 0},
        {"while finish waits", everyStretch.size(), 1},
    };
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.what);
        CDigestAlongside digest(size, 1);
        handRanges(digest, file, {everyStretch.begin(), everyStretch.begin() + static_cast<long>(c.handed)}, 1);
        int asks = 0;
        std::string text = "unchanged";
        EXPECT_EQ(digest.finish([&] { return asks++ >= c.goOnAsks; }, text), ECANCELED);
        EXPECT_EQ(text, "unchanged");
    }
}

// Blocks are handed over in the order of their offsets, within the size: one that is not fails the digest.
TEST(DigestAlongside, ABlockOutOfOrderOrBeyondTheSizeFailsIt)
{
    struct SCase
    {
        char const* what;
        off_t secondOffset;
    };
    SCase const cases[] = {
        {"overlapping the one before", 50},
        {"beyond the size", 1000},
    };
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.what);
        CDigestAlongside digest(1024, 100);
        std::vector<char> block(100, 'x');
        digest.hand(0, block, 100);
        digest.hand(c.secondOffset, block, 100);
        std::string text = "unchanged";
        EXPECT_EQ(digest.finish({}, text), EINVAL);
        EXPECT_EQ(text, "unchanged");
    }
}

} // namespace
