/*
 * Checks the file input and output streams against real files made in a temporary folder. Reads go
 * through readCounts, and output files are checked with dir.read once the stream has gone out of
 * scope. For output, open(path, false) keeps what the file holds and appends, while open(path,
 * true) empties it first. Some tests change state that the whole process shares, such as
 * descriptor 0, the umask, the file size limit and the SIGXFSZ handler, and they put it back
 * before the test ends.
 */
#include "io/IStreamFile.h"
#include "io/OStreamFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using nimbral::gen::Result;
using nimbral::io::IStreamFile;
using nimbral::io::OStreamFile;

namespace {

// Calls read with len bytes until it returns false and keeps the count of each read that
// succeeded, so the last, failing read adds nothing. For example, ten bytes read with len 4 give
// {4, 4, 2}, and text then holds all ten bytes.
std::vector<long> readCounts(IStreamFile& in, long len, std::string& text)
{
    std::vector<long> counts;
    std::vector<char> buf(static_cast<size_t>(len));
    long count = -1;
    while (in.read(buf.data(), len, count)) {
        counts.push_back(count);
        text.append(buf.data(), static_cast<size_t>(count));
    }
    return counts;
}

} // namespace

TEST(IStreamFileTest, ReadsInChunksUpToTheSize)
{
    TempDir dir;
    IStreamFile in;
    ASSERT_EQ(Result{}, in.open(dir.write("ten", "0123456789").c_str()));
    EXPECT_EQ(10, in.size());
    EXPECT_TRUE(in.isBegin());
    EXPECT_FALSE(in.isEnd());

    std::string text;
    EXPECT_EQ((std::vector<long>{4, 4, 2}), readCounts(in, 4, text));
    EXPECT_EQ("0123456789", text);
    // Running out of data makes read return false without storing an error.
    EXPECT_EQ(Result{}, in.lastError());
    EXPECT_FALSE(in.isBegin());
    EXPECT_TRUE(in.isEnd());
}

TEST(IStreamFileTest, EmptyFileIsBeginAndEnd)
{
    TempDir dir;
    IStreamFile in;
    ASSERT_EQ(Result{}, in.open(dir.write("empty", "").c_str()));
    EXPECT_TRUE(in.isBegin());
    EXPECT_TRUE(in.isEnd());
    // Starts as 'x' so that the check below shows a failed readChar leaves its argument alone.
    char c = 'x';
    long count = 0;
    EXPECT_FALSE(in.read(&c, 1, count));
    EXPECT_EQ(Result{}, in.lastError());
    EXPECT_FALSE(in.readChar(c));
    EXPECT_EQ('x', c);
}

TEST(IStreamFileTest, ReadCharDeliversOneByteAtATime)
{
    TempDir dir;
    IStreamFile in;
    ASSERT_EQ(Result{}, in.open(dir.write("ab", "ab").c_str()));
    char c = 0;
    EXPECT_TRUE(in.readChar(c));
    EXPECT_EQ('a', c);
    EXPECT_TRUE(in.readChar(c));
    EXPECT_EQ('b', c);
    EXPECT_FALSE(in.readChar(c));
    // After the failed read, c still holds the last byte that was delivered.
    EXPECT_EQ('b', c);
}

TEST(IStreamFileTest, ClosedStreamAndBadArguments)
{
    IStreamFile in;
    char buf[4];
    long count = 7;
    // A zero-length read succeeds with count 0 even on a closed stream.
    EXPECT_TRUE(in.read(buf, 0, count));
    EXPECT_EQ(0, count);
    // On a closed stream a null buffer gives {5, 5} and a real buffer gives {5, 104}, so the
    // argument check comes before the open check.
    EXPECT_FALSE(in.read(nullptr, 4, count));
    EXPECT_EQ((Result{5, 5}), in.lastError());
    EXPECT_FALSE(in.read(buf, 4, count));
    EXPECT_EQ((Result{5, 104}), in.lastError());
    // A closed stream counts as at its end, not at its beginning, and has size 0.
    EXPECT_FALSE(in.isBegin());
    EXPECT_TRUE(in.isEnd());
    EXPECT_EQ(0, in.size());

    EXPECT_EQ((Result{5, 5}), in.open(nullptr));
    EXPECT_EQ((Result{5, 5}), in.open(""));
}

TEST(IStreamFileTest, OpenFailures)
{
    TempDir dir;
    IStreamFile in;
    EXPECT_EQ((Result{3, ENOENT}), in.open(dir.path("missing").c_str()));
    EXPECT_EQ(Result{}, in.lastError()) << "an open failure is returned, not stored";
    ASSERT_EQ(Result{}, in.open(dir.write("a", "a").c_str()));
    // Opening a stream that is already open is refused with {5, 7}. The adopt and output tests
    // below refuse it the same way.
    EXPECT_EQ((Result{5, 7}), in.open(dir.path("a").c_str()));
}

// Only a regular file is kept; its descriptor is left blocking, as open leaves it.
TEST(IStreamFileTest, OpenRegularKeepsOnlyRegularFiles)
{
    TempDir dir;
    // The lowest free descriptor, which the stream's open takes next.
    int const next = ::dup(0);
    ::close(next);
    IStreamFile in;
    ASSERT_EQ(Result{}, in.openRegular(dir.write("a", "abc").c_str()));
    // This reads the flags of the stream's own descriptor. It works only if nothing else opened a
    // descriptor since next was found.
    int const flags = ::fcntl(next, F_GETFL);
    ASSERT_GE(flags, 0);
    EXPECT_EQ(0, flags & O_NONBLOCK);
    EXPECT_EQ(3, in.size());
    std::string text;
    readCounts(in, 10, text);
    EXPECT_EQ("abc", text);

    ASSERT_EQ(0, ::mkfifo(dir.path("fifo").c_str(), 0600));
    // The temporary folder itself, a FIFO and a character device are each refused with {5, 207}.
    // The FIFO has no writer, so the test returns only if openRegular does not wait for one.
    for (std::string const& path : {dir.path(""), dir.path("fifo"), std::string("/dev/zero")}) {
        IStreamFile other;
        EXPECT_EQ((Result{5, 207}), other.openRegular(path.c_str())) << path;
        EXPECT_TRUE(other.isEnd());
    }
    IStreamFile missing;
    // A missing file gives the same errno result as plain open.
    EXPECT_EQ((Result{3, ENOENT}), missing.openRegular(dir.path("missing").c_str()));
}

// A file that says it is empty is kept only when it is: one under /proc says so of contents it has, and would read
// as empty.
TEST(IStreamFileTest, OpenRegularRefusesAFileThatSaysItIsEmptyButIsNot)
{
    TempDir dir;
    IStreamFile empty;
    ASSERT_EQ(Result{}, empty.openRegular(dir.write("empty", "").c_str()));
    EXPECT_EQ(0, empty.size());
    EXPECT_TRUE(empty.isEnd());

    for (char const* path : {"/proc/cpuinfo", "/proc/self/status"}) {
        IStreamFile proc;
        EXPECT_EQ((Result{5, 222}), proc.openRegular(path)) << path;
        EXPECT_TRUE(proc.isEnd());
    }
}

TEST(IStreamFileTest, NeverReadsPastTheSizeTakenAtOpen)
{
    TempDir dir;
    std::string path = dir.write("grow", "abc");
    IStreamFile in;
    ASSERT_EQ(Result{}, in.open(path.c_str()));
    // This adds five bytes after open, but only the three bytes present at open are delivered, in
    // a single read that asked for 100.
    std::ofstream(path, std::ios::binary | std::ios::app) << "defgh";

    std::string text;
    EXPECT_EQ((std::vector<long>{3}), readCounts(in, 100, text));
    EXPECT_EQ("abc", text);
}

// With standard input closed, the next file gets descriptor 0; the stream must treat it as open.
TEST(IStreamFileTest, DescriptorZeroIsAnOpenFile)
{
    TempDir dir;
    std::string path = dir.write("zero", "xyz");
    // The saved copy lets dup2 put standard input back at the end. Closing 0 makes 0 the lowest
    // free descriptor, so the stream's open takes it.
    int savedStdin = ::dup(0);
    ASSERT_GE(savedStdin, 0);
    ::close(0);
    {
        IStreamFile in;
        EXPECT_EQ(Result{}, in.open(path.c_str()));
        EXPECT_NE(-1, ::fcntl(0, F_GETFD)) << "the stream should hold descriptor 0";
        EXPECT_TRUE(in.isBegin());
        // The second open is refused even though the descriptor is 0, which shows that 0 counts as
        // open.
        EXPECT_EQ((Result{5, 7}), in.open(path.c_str()));
        std::string text;
        readCounts(in, 10, text);
        EXPECT_EQ("xyz", text);

        OStreamFile out;
        EXPECT_EQ(Result{}, out.open(dir.path("other").c_str(), true));
    }
    EXPECT_EQ(-1, ::fcntl(0, F_GETFD)) << "the destructor closes descriptor 0 too";
    ::dup2(savedStdin, 0);
    ::close(savedStdin);
}

TEST(OStreamFileTest, CreatesWritesAndAppends)
{
    TempDir dir;
    std::string path = dir.path("out");
    {
        OStreamFile out;
        // With false, the second open below keeps "abcd" and appends "ef". With true, at 238, the
        // file is emptied first and ends as "z".
        ASSERT_EQ(Result{}, out.open(path.c_str(), false));
        EXPECT_EQ(3, out.write("abc", 3));
        EXPECT_EQ(1, out.writeChar('d'));
        EXPECT_EQ(Result{}, out.lastError());
    }
    {
        OStreamFile out;
        ASSERT_EQ(Result{}, out.open(path.c_str(), false));
        EXPECT_EQ(2, out.write("ef", 2));
    }
    EXPECT_EQ("abcdef", dir.read("out"));
    {
        OStreamFile out;
        ASSERT_EQ(Result{}, out.open(path.c_str(), true));
        EXPECT_EQ(1, out.write("z", 1));
    }
    EXPECT_EQ("z", dir.read("out"));
}

TEST(OStreamFileTest, CreatedFileHasMode0660BeforeUmask)
{
    TempDir dir;
    // With a umask of 0, the mode stat reports is exactly the mode the stream asked for. The old
    // mask is restored before the check.
    mode_t savedMask = ::umask(0);
    {
        OStreamFile out;
        EXPECT_EQ(Result{}, out.open(dir.path("mode").c_str(), true));
    }
    ::umask(savedMask);
    struct stat info
    {
    };
    ASSERT_EQ(0, ::stat(dir.path("mode").c_str(), &info));
    EXPECT_EQ(0660u, info.st_mode & 0777u);
}

// An adopted descriptor is the stream's to write, flush, give its mode and close; one it refuses is closed at once,
// never left open.
TEST(OStreamFileTest, AdoptTakesOverADescriptorAndClosesOneItRefuses)
{
    TempDir dir;
    std::string const path = dir.path("new");
    // O_EXCL creates the file, and refused is a second descriptor on the same file.
    int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    int const refused = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(refused, 0);
    {
        OStreamFile out;
        ASSERT_EQ(Result{}, out.adopt(nimbral::io::CUniqueFd(fd)));
        EXPECT_EQ(3, out.write("abc", 3));
        EXPECT_EQ(Result{}, out.sync());
        EXPECT_EQ(Result{}, out.setPermissions(0644));
        struct stat info
        {
        };
        ASSERT_EQ(0, ::stat(path.c_str(), &info));
        EXPECT_EQ(0644u, info.st_mode & 0777u);

        // A stream that already holds a descriptor refuses another, and fcntl then finds refused
        // closed.
        EXPECT_EQ((Result{5, 7}), out.adopt(nimbral::io::CUniqueFd(refused)));
        EXPECT_EQ(-1, ::fcntl(refused, F_GETFD)) << "a refused descriptor stays open";
        EXPECT_NE(-1, ::fcntl(fd, F_GETFD));
    }
    EXPECT_EQ(-1, ::fcntl(fd, F_GETFD)) << "the stream closes what it adopted";
    EXPECT_EQ("abc", dir.read("new"));

    OStreamFile closed;
    // An empty CUniqueFd is refused with {5, 5}. sync and setPermissions on a stream with nothing
    // adopted fail with {5, 104}, the same code a write to a closed stream gets.
    EXPECT_EQ((Result{5, 5}), closed.adopt(nimbral::io::CUniqueFd()));
    EXPECT_EQ((Result{5, 104}), closed.sync());
    EXPECT_EQ((Result{5, 104}), closed.setPermissions(0600));
}

TEST(OStreamFileTest, BadArgumentsAndClosedStream)
{
    TempDir dir;
    OStreamFile out;
    // Writing to a closed stream returns 0 and stores {5, 104}. The zero-length write below then
    // clears lastError, so it reflects only the latest call.
    EXPECT_EQ(0, out.write("a", 1));
    EXPECT_EQ((Result{5, 104}), out.lastError());
    EXPECT_EQ(0, out.write("a", 0));
    EXPECT_EQ(Result{}, out.lastError());
    EXPECT_EQ(0, out.write("a", -5));
    // A null buffer gives {5, 5} on a closed stream, so arguments are checked before the open
    // state.
    EXPECT_EQ(0, out.write(nullptr, 1));
    EXPECT_EQ((Result{5, 5}), out.lastError());

    EXPECT_EQ((Result{5, 5}), out.open(nullptr, true));
    EXPECT_EQ((Result{5, 5}), out.open("", true));
    // A missing folder in the path makes open report errno ENOENT.
    EXPECT_EQ((Result{3, ENOENT}), out.open(dir.path("no/such/dir").c_str(), true));
    ASSERT_EQ(Result{}, out.open(dir.path("x").c_str(), true));
    EXPECT_EQ((Result{5, 7}), out.open(dir.path("x").c_str(), true));
}

// A file size limit makes the system accept only part of a write and then refuse the rest:
// the stream keeps what was accepted, reports the count and the errno.
TEST(OStreamFileTest, PartialWriteThenFailureReportsBytesSoFar)
{
    TempDir dir;
    OStreamFile out;
    // The file is opened before the limit is lowered, so only the write meets the limit.
    ASSERT_EQ(Result{}, out.open(dir.path("limited").c_str(), true));

    struct rlimit saved
    {
    };
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
    // SIGXFSZ is ignored because, by default, it ends a process that writes past RLIMIT_FSIZE.
    // Ignoring it turns the refused write into an EFBIG error.
    auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 10;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limited));

    long written = out.write("0123456789ABCDEFGHIJ", 20);
    // lastError is read before the limit is restored, while it still describes the limited write.
    Result error = out.lastError();

    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    // Of the 20 bytes, the first 10 were accepted before the limit was hit, and the stream reports
    // that count together with the errno.
    EXPECT_EQ(10, written);
    EXPECT_EQ((Result{3, EFBIG}), error);
    EXPECT_EQ("0123456789", dir.read("limited"));
}

TEST(OStreamFileTest, LargeWriteArrivesWhole)
{
    TempDir dir;
    // Each byte depends on its position, with 3 MiB plus 17 bytes in total, so a lost, repeated or
    // misplaced chunk would not compare equal.
    std::string data(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);
    {
        OStreamFile out;
        ASSERT_EQ(Result{}, out.open(dir.path("big").c_str(), true));
        EXPECT_EQ(static_cast<long>(data.size()), out.write(data.data(), static_cast<long>(data.size())));
    }
    // EXPECT_TRUE is used so that a failure does not print both multi-megabyte strings.
    EXPECT_TRUE(data == dir.read("big"));
}
