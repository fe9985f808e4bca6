/*
 * Tests encoding detection and the two line readers over files written to a temporary folder.
 * detectEncoding maps a file's leading mark to a code. Utf8FileReader and TextFileReader open a
 * file, skip its mark, and give text through readLine, readAll and rewind, with lastError holding
 * the result of the last call. allLines drains readLine, so the table cases can compare lines,
 * whole texts, encoding codes and the result pairs for bad paths and for a reader used before
 * open.
 */
#include "file/DetectEncoding.h"
#include "file/TextFileReader.h"
#include "file/Utf8FileReader.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <vector>

using nimbral::file::ITextFileReader;
using nimbral::file::Utf8FileReader;
using nimbral::file::internal::TextFileReader;
using nimbral::gen::Result;

namespace {

// Reads until readLine returns false, then checks that it keeps returning false. An empty file
// gives one empty line and "a\n" gives "a" and "", so lines are what the line feeds separate, not
// what they end.
std::vector<std::string> allLines(ITextFileReader<char>& reader)
{
    std::vector<std::string> lines;
    std::string line = "unchanged";
    while (reader.readLine(line))
        lines.push_back(line);
    EXPECT_FALSE(reader.readLine(line));
    return lines;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(DetectEncodingTest, MarksAndTheirCodes)
{
    struct Case
    {
        std::string bytes;
        int code;
    };
    TempDir dir;
    // Only a complete mark sets a code: a lone FE, EF BB, or 00 00 FE all give 0. FF FE followed
    // by two zero bytes gives 41 rather than the two-byte mark's 21, so the four-byte mark wins
    // over its prefix.
    for (auto const& c : std::vector<Case>{{"", 0}, {"a", 0}, {"\xFE", 0}, {"\xFE\xFF", 20}, {"\xFF\xFE", 21},
             {"\xFF\xFEx", 21}, {std::string("\xFF\xFE\x00\x00", 4), 41}, {std::string("\x00\x00\xFE\xFF", 4), 40},
             {std::string("\x00\x00\xFE", 3), 0}, {"\xEF\xBB\xBF", 1}, {std::string("\xEF\xBB\xBF") + "abc", 1},
             {"\xEF\xBB", 0}}) {
        int code = -1;
        EXPECT_EQ(Result{}, nimbral::file::detectEncoding(dir.write("f", c.bytes), code));
        EXPECT_EQ(c.code, code) << testing::PrintToString(c.bytes);
    }
}

TEST(DetectEncodingTest, Failures)
{
    TempDir dir;
    int code = -1;
    // Even on failure, code is set to 0 over its earlier -1. A missing file and a folder fail
    // alike, and an empty path differently.
    EXPECT_EQ((Result{5, 40}), nimbral::file::detectEncoding("", code));
    EXPECT_EQ(0, code);
    EXPECT_EQ((Result{5, 41}), nimbral::file::detectEncoding(dir.path("missing"), code));
    EXPECT_EQ((Result{5, 41}), nimbral::file::detectEncoding(dir.path(""), code)) << "a folder";
}

TEST(Utf8FileReaderTest, MarkIsSkippedAndTextKeptAsBytes)
{
    TempDir dir;
    Utf8FileReader reader;
    std::string path = dir.write("marked",
        "\xEF\xBB\xBF"
        "a\nb");
    ASSERT_EQ(Result{}, reader.open(path, 0));
    EXPECT_TRUE(reader.isOpen());
    EXPECT_EQ(path, reader.path());
    EXPECT_EQ(1, reader.encoding());
    EXPECT_EQ(1, reader.textEncoding());
    // readAll gives the text after the mark, and gives it again after lines were read, because it
    // starts over from the beginning.
    EXPECT_EQ("a\nb", reader.readAll());
    EXPECT_EQ(Result{}, reader.lastError());
    ASSERT_EQ(Result{}, reader.rewind());
    EXPECT_EQ((Lines{"a", "b"}), allLines(reader));
    EXPECT_EQ("a\nb", reader.readAll()) << "readAll starts over";
}

TEST(Utf8FileReaderTest, LinesTable)
{
    struct Case
    {
        std::string bytes;
        Lines lines;
        std::string all;
    };
    TempDir dir;
    // Lines split on \n only, so "a\r\nb" keeps the \r on its first line. The FE FF mark is
    // dropped and leaves empty text. The 3000-byte line comes back whole.
    for (auto const& c :
        std::vector<Case>{{"", {""}, ""}, {"a\n", {"a", ""}, "a\n"}, {"a\r\nb", {"a\r", "b"}, "a\r\nb"},
            {"\xFE\xFF", {""}, ""}, {"\xC3\xA9t\xC3\xA9", {"\xC3\xA9t\xC3\xA9"}, "\xC3\xA9t\xC3\xA9"},
            {std::string(3000, 'z'), {std::string(3000, 'z')}, std::string(3000, 'z')}}) {
        Utf8FileReader reader;
        ASSERT_EQ(Result{}, reader.open(dir.write("f", c.bytes), 0));
        EXPECT_EQ(c.lines, allLines(reader)) << testing::PrintToString(c.bytes);
        EXPECT_EQ(c.all, reader.readAll());
    }
}

TEST(Utf8FileReaderTest, OpenFailuresAndClosedReader)
{
    TempDir dir;
    Utf8FileReader reader;
    std::string line = "unchanged";
    // Before open, readLine, readAll and rewind fail with one pair, and lastError keeps that pair
    // after readAll too.
    EXPECT_FALSE(reader.readLine(line));
    EXPECT_EQ((Result{5, 104}), reader.lastError());
    EXPECT_EQ("", reader.readAll());
    EXPECT_EQ((Result{5, 104}), reader.lastError());
    EXPECT_EQ((Result{5, 104}), reader.rewind());

    EXPECT_EQ((Result{5, 40}), reader.open("", 0));
    EXPECT_EQ((Result{5, 41}), reader.open(dir.path("missing"), 0));
    EXPECT_EQ((Result{5, 41}), reader.open(dir.path(""), 0));
    ASSERT_EQ(Result{}, reader.open(dir.write("a", "a"), 0));
    // Opening a reader that is already open fails with its own pair; close then clears path and
    // encoding.
    EXPECT_EQ((Result{5, 54}), reader.open(dir.path("a"), 0));
    reader.close();
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ("", reader.path());
    EXPECT_EQ(0, reader.encoding());
}

TEST(TextFileReaderTest, BytesComeOutAsUtf8OfTheirNumbers)
{
    TempDir dir;
    TextFileReader<char> reader;
    ASSERT_EQ(Result{}, reader.open(dir.write("latin1", "caf\xE9\nx"), 0));
    EXPECT_EQ(0, reader.encoding());
    // Without a mark, each byte becomes the UTF-8 form of its own number, so E9 comes out as C3
    // A9.
    EXPECT_EQ((Lines{"caf\xC3\xA9", "x"}), allLines(reader));
    EXPECT_EQ("caf\xC3\xA9\nx", reader.readAll());
    EXPECT_EQ(Result{}, reader.lastError());
}

TEST(TextFileReaderTest, TextEncodingFollowsTheMark)
{
    struct Case
    {
        std::string bytes;
        int defaultEncoding, code, textEncoding;
        std::string all;
    };
    TempDir dir;
    // encoding reports the mark found, and textEncoding the form the text is read in. Without a
    // mark, the default argument reaches textEncoding only: default 7 gives 0 and 7. For the two
    // four-byte marks textEncoding is 1 although encoding is 41 or 40, and the file holding only a
    // mark reads to empty text.
    for (auto const& c : std::vector<Case>{{"ab", 0, 0, 0, "ab"}, {"ab", 7, 0, 7, "ab"},
             {"\xEF\xBB\xBF"
              "ab",
                 0, 1, 1, "ab"},
             {"\xFE\xFF"
              "ab",
                 0, 20, 20, "ab"},
             {"\xFF\xFE"
              "ab",
                 0, 21, 21, "ab"},
             {std::string("\xFF\xFE\x00\x00", 4) + "ab", 0, 41, 1, "ab"},
             {std::string("\x00\x00\xFE\xFF", 4), 0, 40, 1, ""}}) {
        TextFileReader<char> reader;
        ASSERT_EQ(Result{}, reader.open(dir.write("f", c.bytes), c.defaultEncoding));
        EXPECT_EQ(c.code, reader.encoding());
        EXPECT_EQ(c.textEncoding, reader.textEncoding());
        EXPECT_EQ(c.all, reader.readAll());
    }
}

TEST(TextFileReaderTest, EmptyFileAndTrailingLineFeed)
{
    TempDir dir;
    TextFileReader<char> reader;
    ASSERT_EQ(Result{}, reader.open(dir.write("empty", ""), 0));
    EXPECT_EQ((Lines{""}), allLines(reader));
    EXPECT_EQ("", reader.readAll());
    reader.close();
    ASSERT_EQ(Result{}, reader.open(dir.write("lf", "a\n"), 0));
    EXPECT_EQ((Lines{"a", ""}), allLines(reader));
}

TEST(TextFileReaderTest, OpenFailuresAndClosedReader)
{
    TempDir dir;
    TextFileReader<char> reader;
    std::string line;
    EXPECT_FALSE(reader.readLine(line));
    EXPECT_EQ((Result{5, 104}), reader.lastError());
    EXPECT_EQ("", reader.readAll());
    EXPECT_EQ((Result{5, 104}), reader.rewind());
    EXPECT_EQ((Result{5, 40}), reader.open("", 0));
    EXPECT_EQ((Result{5, 41}), reader.open(dir.path("missing"), 0));
    EXPECT_EQ((Result{5, 41}), reader.open(dir.path(""), 0));
    ASSERT_EQ(Result{}, reader.open(dir.write("a", "a"), 0));
    EXPECT_EQ((Result{5, 54}), reader.open(dir.path("a"), 0));
}
