// The digest a contents mark carries: the same as one computed by other programs, for every size around the
// stretches it is hashed in, holes read as zeros; a stop and a short file end it with a code, not a digest.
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

using thisapp::internal::contentsDigest;
using thisapp::internal::kDigestChunkBytes;

// A file of size bytes: random data, or data with a hole between hole.first and hole.second.
std::string makeFile(TempDir const& dir, std::string const& name, off_t size, std::pair<off_t, off_t> hole = {})
{
    std::string const path = dir.path(name);
    nimbral::io::CUniqueFd const fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    EXPECT_TRUE(fd);
    std::mt19937 random(static_cast<unsigned>(size));
    std::vector<char> block(1 << 16);
    for (off_t at = 0; at < size;) {
        std::size_t const count = static_cast<std::size_t>(std::min<off_t>(size - at, block.size()));
        bool const inHole = at >= hole.first && at < hole.second;
        if (!inHole) {
            for (char& c : block)
                c = static_cast<char>(random());
            EXPECT_EQ(::pwrite(fd.get(), block.data(), count, at), static_cast<ssize_t>(count));
        }
        at += static_cast<off_t>(count);
    }
    EXPECT_EQ(::ftruncate(fd.get(), size), 0);
    return path;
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

} // namespace
