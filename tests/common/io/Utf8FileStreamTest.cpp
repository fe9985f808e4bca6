/*
 * Checks a UTF-8 file input that delivers at most one line per read and never more than the
 * caller's buffer holds. size counts the file's bytes, including a leading EF BB BF byte-order
 * mark, but the mark is never delivered. readAllChunks reads until the first failed read and
 * records every result, so the last chunk is always a failed one with empty text, and the tests
 * then look at lastError to see how the stream ended.
 */
#include "io/IStreamUtf8File.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <vector>

using nimbral::gen::Result;
using nimbral::io::IStreamUtf8File;

namespace {

struct Chunk
{
    bool ok;
    std::string text;
};

std::vector<Chunk> readAllChunks(IStreamUtf8File& in, long len)
{
    std::vector<Chunk> chunks;
    std::vector<char> buf(static_cast<size_t>(len));
    for (;;) {
        long count = -1;
        bool ok = in.read(buf.data(), len, count);
        chunks.push_back({ok, ok ? std::string(buf.data(), static_cast<size_t>(count)) : std::string()});
        if (!ok)
            return chunks;
    }
}

} // namespace

TEST(IStreamUtf8FileTest, DeliversOneLineAtMostPerRead)
{
    TempDir dir;
    IStreamUtf8File in;
    ASSERT_EQ(Result{}, in.open(dir.write("plain", "x\ny").c_str()));
    EXPECT_EQ(3, in.size());
    EXPECT_TRUE(in.isBegin());
    auto chunks = readAllChunks(in, 100);
    ASSERT_EQ(3u, chunks.size());
    EXPECT_EQ("x\n", chunks[0].text);
    EXPECT_EQ("y", chunks[1].text);
    EXPECT_FALSE(chunks[2].ok);
    // Without a mark, the last failed read stores no error. In the next test, the same text behind
    // a mark ends with {5, 3}.
    EXPECT_EQ(Result{}, in.lastError()) << "ended by isEnd";
    EXPECT_TRUE(in.isEnd());
}

TEST(IStreamUtf8FileTest, FileWithMarkEndsByAFailingRead)
{
    TempDir dir;
    IStreamUtf8File in;
    ASSERT_EQ(Result{}, in.open(dir.write("marked", "\xEF\xBB\xBFx\ny").c_str()));
    // The size is the three mark bytes plus "x\ny".
    EXPECT_EQ(6, in.size());
    auto chunks = readAllChunks(in, 100);
    ASSERT_EQ(3u, chunks.size());
    EXPECT_EQ("x\n", chunks[0].text);
    EXPECT_EQ("y", chunks[1].text);
    EXPECT_EQ((Result{5, 3}), in.lastError());
}

TEST(IStreamUtf8FileTest, ReadsNeverExceedTheBuffer)
{
    TempDir dir;
    IStreamUtf8File in;
    ASSERT_EQ(Result{}, in.open(dir.write("long", "abcdefg\nhi").c_str()));
    std::string all;
    // With a 3-byte buffer, "abcdefg\n" has to arrive over several reads, and joining them must
    // give back the file.
    for (auto const& chunk : readAllChunks(in, 3)) {
        EXPECT_LE(chunk.text.size(), 3u);
        all += chunk.text;
    }
    EXPECT_EQ("abcdefg\nhi", all);
}

TEST(IStreamUtf8FileTest, LongLinesThroughTheCallersBuffer)
{
    TempDir dir;
    // A 5000-byte line is longer than the 4096-byte buffer, so it comes in pieces.
    std::string line(5000, 'q');
    IStreamUtf8File in;
    ASSERT_EQ(Result{}, in.open(dir.write("big", line + "\nend").c_str()));
    std::string all;
    for (auto const& chunk : readAllChunks(in, 4096))
        all += chunk.text;
    EXPECT_EQ(line + "\nend", all);
}

TEST(IStreamUtf8FileTest, NulBytesAreDeliveredLikeAnyOther)
{
    TempDir dir;
    const std::string line(3000, 'n');
    const std::string tail(100, 't');
    // In every case NUL bytes neither end a chunk nor cut it short. In the large case the line
    // with the NUL and its newline come to 3000 + 1 + 3000 + 1 = 6002 bytes, which fits in the
    // 8192-byte buffer, so it arrives as one chunk.
    struct Case
    {
        const char* name;
        std::string bytes;
        long len;
        std::vector<std::string> chunks;
    } const cases[] = {
        {"small reads", std::string("a\0b\nc\0", 6), 100, {std::string("a\0b\n", 4), std::string("c\0", 2)}},
        {"behind a mark", std::string("\xEF\xBB\xBF\0\0\nz", 7), 100, {std::string("\0\0\n", 3), "z"}},
        {"large reads", line + std::string(1, '\0') + line + "\n" + tail, 8192,
            {line + std::string(1, '\0') + line + "\n", tail}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        IStreamUtf8File in;
        ASSERT_EQ(Result{}, in.open(dir.write("nul", c.bytes).c_str()));
        auto chunks = readAllChunks(in, c.len);
        ASSERT_EQ(c.chunks.size() + 1, chunks.size());
        for (std::size_t i = 0; i < c.chunks.size(); ++i)
            EXPECT_EQ(c.chunks[i], chunks[i].text) << "chunk " << i;
        EXPECT_FALSE(chunks.back().ok);
    }
}

TEST(IStreamUtf8FileTest, OpenAndReadFailures)
{
    TempDir dir;
    IStreamUtf8File in;
    char buf[4];
    long count = 5;
    // On a closed stream a zero-length read succeeds with count 0, and any other read fails with
    // {5, 104}.
    EXPECT_TRUE(in.read(buf, 0, count));
    EXPECT_EQ(0, count);
    EXPECT_FALSE(in.read(buf, 4, count));
    EXPECT_EQ((Result{5, 104}), in.lastError());
    EXPECT_TRUE(in.isEnd());
    EXPECT_FALSE(in.isBegin());

    EXPECT_EQ((Result{5, 5}), in.open(nullptr));
    EXPECT_EQ((Result{5, 5}), in.open(""));
    // A missing file gives {5, 42} here, where IStreamFile reports the errno ENOENT.
    EXPECT_EQ((Result{5, 42}), in.open(dir.path("missing").c_str()));
    ASSERT_EQ(Result{}, in.open(dir.write("a", "a").c_str()));
    EXPECT_EQ((Result{5, 7}), in.open(dir.path("a").c_str()));
    // The stream is open at this point, so the null buffer alone causes the failure.
    EXPECT_FALSE(in.read(nullptr, 4, count));
    EXPECT_EQ((Result{5, 5}), in.lastError());
}
