/*
 * Checks the in-memory streams: a byte input that is used up from the front, a byte output that
 * collects what it is given and prints it as hex, an input over a C string, and an input that
 * turns hex text into bytes. readSome makes one read through the shared IIStream<char> interface
 * and hands back the bytes delivered, with read's result in ok. The last test feeds an output's
 * hex into a hex input so that all 256 byte values go through both streams.
 */
#include "io/IStreamBytes.h"
#include "io/IStreamHexText.h"
#include "io/IStreamText.h"
#include "io/OStreamBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nimbral::gen::Result;
using nimbral::io::IStreamBytes;
using nimbral::io::OStreamBytes;
using nimbral::io::internal::IStreamHexText;
using nimbral::io::internal::IStreamText;

namespace {

std::string readSome(nimbral::io::internal::IIStream<char>& in, long len, bool& ok)
{
    std::string buf(static_cast<size_t>(len), '\0');
    long count = -1;
    ok = in.read(buf.data(), len, count);
    // A count that read left at -1 is clamped, so a failed read gives an empty string.
    buf.resize(count < 0 ? 0 : static_cast<size_t>(count));
    return buf;
}

} // namespace

TEST(IStreamBytesTest, ReadsFromTheFrontUntilEmpty)
{
    IStreamBytes in;
    EXPECT_TRUE(in.isEnd());
    // A default stream with no bytes is at its end and not at its beginning.
    EXPECT_FALSE(in.isBegin());
    in.setBytes({'1', '2', '3', '4', '5'});
    EXPECT_EQ(5, in.size());
    EXPECT_TRUE(in.isBegin());
    bool ok = false;
    EXPECT_EQ("123", readSome(in, 3, ok));
    EXPECT_TRUE(ok);
    // size reports the bytes still unread: 5 less the 3 just read leaves 2.
    EXPECT_EQ(2, in.size());
    // Asking for 3 bytes when 2 remain returns them and true. IStreamHexText returns false in the
    // same case.
    EXPECT_EQ("45", readSome(in, 3, ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ("", readSome(in, 3, ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(Result{}, in.lastError());
    EXPECT_TRUE(in.isEnd());
}

TEST(IStreamBytesTest, BadArguments)
{
    IStreamBytes in;
    in.setBytes({'a'});
    long count = 9;
    // A null buffer is accepted for length 0 and refused with {5, 5} for length 1. The readChar
    // that follows succeeds and clears lastError.
    EXPECT_TRUE(in.read(nullptr, 0, count));
    EXPECT_EQ(0, count);
    EXPECT_FALSE(in.read(nullptr, 1, count));
    EXPECT_EQ((Result{5, 5}), in.lastError());
    char c = 0;
    EXPECT_TRUE(in.readChar(c));
    EXPECT_EQ('a', c);
    EXPECT_EQ(Result{}, in.lastError());
}

TEST(OStreamBytesTest, CollectsBytesAndGivesUpperCaseHex)
{
    OStreamBytes out;
    EXPECT_EQ("", out.toHex());
    EXPECT_EQ(2, out.write("AB", 2));
    // Each byte becomes two upper-case hex digits with no separator, so "AB" gives "4142" and a
    // zero byte gives "00".
    EXPECT_EQ("4142", out.toHex());

    OStreamBytes raw;
    EXPECT_EQ(1, raw.writeChar('\x00'));
    EXPECT_EQ(2, raw.write("\x9F\xFF", 2));
    EXPECT_EQ("009FFF", raw.toHex());

    EXPECT_EQ(0, raw.write("x", 0));
    // Zero and negative lengths write nothing and store no error. A null buffer stores {5, 5} and
    // leaves the collected bytes as they were.
    EXPECT_EQ(0, raw.write("x", -1));
    EXPECT_EQ(Result{}, raw.lastError());
    EXPECT_EQ(0, raw.write(nullptr, 1));
    EXPECT_EQ((Result{5, 5}), raw.lastError());
    EXPECT_EQ("009FFF", raw.toHex());
}

TEST(IStreamTextTest, ReadsTheCallersString)
{
    IStreamText<char> in;
    bool ok = true;
    long count = 7;
    char buf[4];
    EXPECT_FALSE(in.read(buf, 4, count));
    // With no text set, a failed read does not touch count.
    EXPECT_EQ(7, count) << "no text: count untouched";
    EXPECT_TRUE(in.isEnd());
    EXPECT_FALSE(in.isBegin());

    std::string text = "hello";
    in.setText(text.c_str());
    EXPECT_EQ(5, in.size());
    EXPECT_TRUE(in.isBegin());
    EXPECT_EQ("hel", readSome(in, 3, ok));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(in.isBegin());
    EXPECT_EQ("lo", readSome(in, 3, ok));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(in.isEnd());
    EXPECT_EQ("", readSome(in, 3, ok));
    EXPECT_FALSE(ok);

    in.setText("");
    EXPECT_FALSE(in.read(buf, 4, count));
    EXPECT_TRUE(in.isEnd());
    // After setText(nullptr) the size is 0, and a null buffer is still refused with {5, 5}.
    in.setText(nullptr);
    EXPECT_EQ(0, in.size());
    EXPECT_FALSE(in.read(nullptr, 4, count));
    EXPECT_EQ((Result{5, 5}), in.lastError());
}

TEST(IStreamHexTextTest, AcceptsWhiteSpaceAnywhereAndEitherCase)
{
    IStreamHexText<char> in;
    // White space may come between digits and even inside a byte. In the next text, "F\tf" gives
    // 0xFF and "0\n0" gives 0x00.
    ASSERT_EQ(Result{}, in.setText("0a 1B\n2c"));
    EXPECT_EQ(3, in.size());
    bool ok = false;
    EXPECT_EQ("\x0A\x1B\x2C", readSome(in, 3, ok));
    EXPECT_TRUE(ok);

    ASSERT_EQ(Result{}, in.setText(" F\tf 0\n0 "));
    EXPECT_EQ(2, in.size());
    EXPECT_EQ(std::string("\xFF\x00", 2), readSome(in, 2, ok));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(in.isEnd()) << "the trailing space is not consumed yet";
    EXPECT_EQ("", readSome(in, 1, ok));
    EXPECT_FALSE(ok);
}

TEST(IStreamHexTextTest, OddLastDigitIsCountedNowhere)
{
    IStreamHexText<char> in;
    ASSERT_EQ(Result{}, in.setText("0A1"));
    // "0A1" holds one whole byte, and the lone trailing digit is neither delivered nor reported as
    // an error.
    EXPECT_EQ(1, in.size());
    bool ok = false;
    EXPECT_EQ("\x0A", readSome(in, 1, ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ("", readSome(in, 1, ok));
    EXPECT_FALSE(ok);
}

TEST(IStreamHexTextTest, AskingForMoreThanRemainsGivesTheRestAndFalse)
{
    IStreamHexText<char> in;
    ASSERT_EQ(Result{}, in.setText("414243"));
    bool ok = true;
    EXPECT_EQ("ABC", readSome(in, 10, ok));
    EXPECT_FALSE(ok);
}

TEST(IStreamHexTextTest, RejectedAndEmptyTexts)
{
    IStreamHexText<char> in;
    ASSERT_EQ(Result{}, in.setText("4142"));
    // A text with a character that is not a hex digit is refused with {5, 5}, and the stream is
    // left empty and at its end.
    EXPECT_EQ((Result{5, 5}), in.setText("0G"));
    EXPECT_EQ(0, in.size());
    EXPECT_TRUE(in.isEnd());
    EXPECT_EQ((Result{5, 5}), in.setText("41 4 x"));

    // A null, blank or empty text is accepted as an empty stream.
    EXPECT_EQ(Result{}, in.setText(nullptr));
    EXPECT_EQ(0, in.size());
    EXPECT_EQ(Result{}, in.setText("  \n"));
    EXPECT_EQ(0, in.size());
    EXPECT_EQ(Result{}, in.setText(""));
    EXPECT_TRUE(in.isEnd());
}

TEST(MemoryStreamTest, HexOfWrittenBytesReadsBackTheSameBytes)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    OStreamBytes out;
    ASSERT_EQ(256, out.write(bytes.data(), 256));
    // The 256 bytes give 512 hex digits, which read back as 256 bytes.
    std::string hex = out.toHex();

    IStreamHexText<char> in;
    ASSERT_EQ(Result{}, in.setText(hex.c_str()));
    EXPECT_EQ(256, in.size());
    std::string back;
    char c = 0;
    while (in.readChar(c))
        back += c;
    EXPECT_EQ(bytes, back);
}
