// The digest a contents mark carries: the same as one computed by other programs, for every size around the
// stretches it is hashed in, holes read as zeros, whether of a file read or of a copy made, holes skipped; a stop at
// any point, a failing read or write and a short file end it with a code, not a digest.
#include "IndependentDigest.h"
#include "TempDir.h"

#include "io/OStreamFile.h"
#include "io/UniqueFd.h"
#include "thisapp/ContentsDigest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using thisapp::internal::CDigestedCopy;
using thisapp::internal::contentsDigest;
using thisapp::internal::kDigestChunkBytes;
using thisapp::internal::SByteRange;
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

// Each case with the most threads a copy starts, and with none: the calling thread then does the work, as where the
// system gives no thread.
template <class Case, std::size_t N>
std::vector<std::pair<Case, unsigned>> withEachThreadCount(Case const (&cases)[N])
{
    std::vector<std::pair<Case, unsigned>> each;
    for (unsigned const threads : {CDigestedCopy::kMostThreads, 0u}) {
        for (Case const& c : cases)
            each.emplace_back(c, threads);
    }
    return each;
}

std::string threadsShown(unsigned threads)
{
    return threads == 0 ? std::string(", no thread") : ", up to " + std::to_string(threads) + " threads";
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

// A job's output written through a digesting stream, in the pieces a job writes (and pieces that fall across the
// stretches): the digest taken as the bytes go by is the file's, as other programs compute it.
TEST(ContentsDigest, TakenAsTheBytesAreWrittenIsTheFilesDigest)
{
    TempDir const dir;
    off_t const chunk = kDigestChunkBytes;
    struct SCase
    {
        char const* what;
        off_t size;
        std::size_t piece;
    };
    SCase const cases[] = {
        {"empty", 0, 32768},
        {"one byte", 1, 32768},
        {"one stretch but a byte, in a job's pieces", chunk - 1, 32768},
        {"one stretch, in a job's pieces", chunk, 32768},
        {"one stretch and a byte, in pieces across the stretches", chunk + 1, 65537},
        {"three stretches and some, in pieces across the stretches", 3 * chunk + 12345, 1000003},
    };
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const source = makeFile(dir, "source", c.size);
        std::string const written = dir.path("written");
        nimbral::io::CUniqueFd const from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
        nimbral::io::OStreamFile file;
        ASSERT_TRUE(file.open(written.c_str(), true).isOk());
        thisapp::internal::CDigestingStream stream(file);
        EXPECT_EQ(stream.written(), nullptr) << "a digest that was not asked for";
        stream.digest();
        std::vector<char> piece(c.piece);
        for (ssize_t got = 0; (got = ::read(from.get(), piece.data(), piece.size())) > 0;)
            ASSERT_EQ(stream.write(piece.data(), long(got)), long(got));
        ASSERT_NE(stream.written(), nullptr);
        EXPECT_EQ(stream.written()->size(), c.size);
        EXPECT_EQ(stream.written()->digest(), qvtest::independentDigestOf(source));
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

// A copy takes only what holds data, in blocks that need not meet the stretches of the digest; the digest counts what
// it skips as the zeros it reads as, a stretch that is all hole included, and is that of the bytes the copy holds.
TEST(DigestedCopy, CopiesTheDataAndDigestsWhatItWrote)
{
    TempDir const dir;
    struct SCase
    {
        char const* what;
        off_t size;
        std::vector<SRange> data;
    };
    off_t const chunk = kDigestChunkBytes;
    SCase const cases[] = {
        {"nothing", 0, {}},
        {"all hole, whole stretches", 3 * chunk, {}},
        {"all hole, a shorter last stretch", 2 * chunk + 5, {}},
        {"data across a stretch boundary", 2 * chunk, {{chunk - 1000, chunk + 1000}}},
        {"data in one stretch among holes", 5 * chunk + 1, {{3 * chunk + 7, 3 * chunk + 70000}}},
        {"data at the very end", 2 * chunk + 9, {{2 * chunk, 2 * chunk + 9}}},
        {"data in every stretch, holes between", 4 * chunk,
            {{0, 100}, {chunk + 5, chunk + 9}, {2 * chunk - 1, 2 * chunk + 1}, {4 * chunk - 3, 4 * chunk}}},
        {"dense, blocks out of step with the stretches", 9 * chunk + 12345, {{0, 9 * chunk + 12345}}},
    };
    for (auto const& [c, threads] : withEachThreadCount(cases)) {
        SCOPED_TRACE(c.what + threadsShown(threads));
        std::string const file = makeSparseFile(dir, c.size, c.data);
        std::string const copied = dir.path("copy");
        nimbral::io::CUniqueFd const from(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        nimbral::io::CUniqueFd const to(::open(copied.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        std::vector<SByteRange> data;
        for (SRange const& range : c.data)
            data.push_back({range.first, range.second});
        CDigestedCopy copy(from.get(), to.get(), c.size, data, threads);
        off_t told = 0;
        EXPECT_EQ(copy.run([&told](off_t bytes) {
            told += bytes;
            return 0;
        }),
            0);
        ASSERT_EQ(::ftruncate(to.get(), c.size), 0);

        off_t dataBytes = 0;
        for (SRange const& range : c.data)
            dataBytes += range.second - range.first;
        EXPECT_EQ(told, dataBytes);
        EXPECT_EQ(copy.digest(), qvtest::independentDigestOf(file));
        EXPECT_EQ(copy.digest(), qvtest::independentDigestOf(copied));
        EXPECT_EQ(::system(("cmp -s '" + file + "' '" + copied + "'").c_str()), 0);
    }
}

// What the caller is told of the blocks copied may end the copy at any block, with what it gives, and hears of no
// block after that; a read or write that fails ends it with its errno. The same where no thread is started and the
// calling thread does the work.
TEST(DigestedCopy, EndsWithWhatStopsIt)
{
    TempDir const dir;
    off_t const size = 12 * kDigestChunkBytes;
    std::string const file = makeFile(dir, "file", size);
    struct SCase
    {
        char const* what;
        off_t size;
        int openFlags;
        // The call of the caller's function that ends the copy (-1: none), and with what.
        int endAtCall;
        int expected;
    };
    SCase const cases[] = {
        {"ended by a stop at the first block", size, O_WRONLY, 0, -1},
        {"ended by a failure at the first block", size, O_WRONLY, 0, ENOSPC},
        {"a read beyond the end", size + 1, O_WRONLY, -1, EIO},
        {"a write that fails", size, O_RDONLY, -1, EBADF},
    };
    for (auto const& [c, threads] : withEachThreadCount(cases)) {
        SCOPED_TRACE(c.what + threadsShown(threads));
        nimbral::io::CUniqueFd const from(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        nimbral::io::CUniqueFd const to(::open(dir.path("copy").c_str(), c.openFlags | O_CREAT | O_CLOEXEC, 0600));
        CDigestedCopy copy(from.get(), to.get(), c.size, {{0, c.size}}, threads);
        int calls = 0;
        EXPECT_EQ(copy.run([&](off_t) { return calls++ == c.endAtCall ? c.expected : 0; }), c.expected);
        if (c.endAtCall >= 0) {
            EXPECT_EQ(calls, c.endAtCall + 1);
        }
    }
}

// A stop ends the digest of a file wherever it comes: before its first stretch, while its blocks are read, or once
// every block is read (a file of one block: one ask before, one for the block, one after).
TEST(ContentsDigest, AStopEndsItWhereverItComes)
{
    TempDir const dir;
    struct SCase
    {
        char const* what;
        off_t size;
        // The asks of stopRequested that answer no before it answers yes.
        int goOnAsks;
    };
    SCase const cases[] = {
        {"before the first stretch", 6 * kDigestChunkBytes, 0},
        {"while the blocks are read", 6 * kDigestChunkBytes, 1},
        {"once every block is read", 1000, 2},
    };
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const file = makeFile(dir, "file", c.size);
        nimbral::io::CUniqueFd const fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        int asks = 0;
        std::string digest = "unchanged";
        EXPECT_EQ(contentsDigest(
                      fd.get(), c.size, [&] { return asks++ >= c.goOnAsks; }, digest),
            ECANCELED);
        EXPECT_EQ(digest, "unchanged");
    }
}

} // namespace
