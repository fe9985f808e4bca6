#include "file/StringUtils.h"

#include <gtest/gtest.h>

#include "ScopedProcessLocale.h"

#include <vector>

namespace str = nimbral::str;

TEST(StringUtilsTest, Utf8RoundTripsEveryEncodedLength)
{
    std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    std::wstring wide = L"a\u00E9\u20AC\U0001F600";
    EXPECT_EQ(wide, str::utf8ToWide(utf8));
    EXPECT_EQ(utf8, str::wideToUtf8(wide));
    EXPECT_EQ(L"", str::utf8ToWide(""));
    EXPECT_EQ("", str::wideToUtf8(L""));
    EXPECT_EQ(std::wstring(L"\U0010FFFF"), str::utf8ToWide("\xF4\x8F\xBF\xBF"));
}

TEST(StringUtilsTest, MalformedUtf8GivesEmptyStringWithoutThrowing)
{
    std::vector<std::string> malformed = {
        "ab\xFF", // byte that never starts a sequence
        "\xC3", // truncated two-byte sequence
        "x\xE2\x82", // truncated three-byte sequence
        "\xC3(", // missing continuation byte
        "\x80", // stray continuation byte
        "\xC0\xAF", // overlong '/'
        "\xE0\x80\xAF", // overlong '/'
        "\xED\xA0\x80", // surrogate half
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xF8\x88\x80\x80\x80" // five-byte form
    };
    for (auto const& text : malformed) {
        std::wstring wide = L"unchanged";
        EXPECT_NO_THROW(wide = str::utf8ToWide(text));
        EXPECT_EQ(L"", wide) << testing::PrintToString(text);
    }
}

TEST(StringUtilsTest, UnencodableWideGivesEmptyStringWithoutThrowing)
{
    for (wchar_t bad : {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000)}) {
        std::wstring wide = L"ok";
        wide += bad;
        std::string utf8 = "unchanged";
        EXPECT_NO_THROW(utf8 = str::wideToUtf8(wide));
        EXPECT_EQ("", utf8);
    }
}

TEST(StringUtilsTest, TrimRemovesOuterWhiteSpaceOnly)
{
    struct Case
    {
        std::string in, out;
    };
    for (auto const& c : std::vector<Case>{{"  a b \t\n", "a b"}, {"   ", ""}, {"", ""}, {"\v\f\rx\r", "x"}, {"x", "x"},
             {"\xC2\xA0x", "\xC2\xA0x"}}) {
        std::string s = c.in;
        str::trim(s);
        EXPECT_EQ(c.out, s) << testing::PrintToString(c.in);
    }
    std::wstring w = L"\t w i \n";
    str::trim(w);
    EXPECT_EQ(L"w i", w);
}

TEST(StringUtilsTest, BoolWords)
{
    for (auto const* word : {L"1", L"ok", L"YES", L"Yes", L"ofcouse", L"TRUE"}) {
        EXPECT_TRUE(str::isBoolWord(word, true)) << word;
        EXPECT_FALSE(str::isBoolWord(word, false)) << word;
    }
    for (auto const* word : {L"0", L"not", L"No", L"NEVER", L"false"}) {
        EXPECT_TRUE(str::isBoolWord(word, false)) << word;
        EXPECT_FALSE(str::isBoolWord(word, true)) << word;
    }
    for (auto const* word : {L"of course", L"", L"yes ", L"y", L"2"}) {
        EXPECT_FALSE(str::isBoolWord(word, true)) << word;
        EXPECT_FALSE(str::isBoolWord(word, false)) << word;
    }
    EXPECT_TRUE(str::isBoolWord(std::wstring(L"yes\0junk", 8), true)) << "text counts up to its first NUL";
}

// The same answers in the "C" locale and in a Turkish one, where the C library would part 'I' from 'i'. Bytes beyond
// ASCII (the dotted capital I, U+0130, and the dotless small i, U+0131, in UTF-8) stand for themselves.
TEST(StringUtilsTest, AsciiCaseIsTheSameUnderEveryLocale)
{
    struct Case
    {
        std::string a;
        std::string b;
        int order; // the sign of compareNoCase(a, b)
    } const cases[] = {
        {"Input folder", "input FOLDER", 0},
        {"Information", "INFORMATION", 0},
        {"it", "IT", 0},
        {"Quorvane.app", "quorvane.APP", 0},
        {"Input", "Help", 1},
        {"Input", "key", -1},
        {"Help", "Hel", 1},
        {"", "", 0},
        {"", "a", -1},
        {"[", "a", -1}, // '[' stands between the capitals and the small letters: compared as lowered
        {"AZ", "az", 0}, // the first and the last capital
        {"@", "`", -1}, // the bytes just before 'A' and 'a' are no letters
        {"\xC4\xB0", "i", 1},
        {"\xC4\xB1", "I", 1},
        {"\xC4\xB0", "\xC4\xB1", -1},
    };
    for (char const* locale : {"C", qvtest::kTurkishLocale}) {
        SCOPED_TRACE(locale);
        qvtest::ScopedProcessLocale const process(locale);
        ASSERT_TRUE(process.isSet()) << qvtest::kMissingTurkishLocale;
        for (Case const& c : cases) {
            SCOPED_TRACE(c.a + " | " + c.b);
            int const order = str::compareNoCase(c.a, c.b);
            EXPECT_EQ((order > 0) - (order < 0), c.order);
            int const reverse = str::compareNoCase(c.b, c.a);
            EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order);
            EXPECT_EQ(str::equalsNoCase(c.a, c.b), c.order == 0);
            EXPECT_EQ(str::equalsNoCase(str::utf8ToWide(c.a), str::utf8ToWide(c.b)), c.order == 0);
        }
        EXPECT_EQ(str::lowerAscii(std::string("QUORVANE Info AZ@[ \xC4\xB0")), "quorvane info az@[ \xC4\xB0");
        EXPECT_EQ(str::lowerAscii(L'I'), L'i');
    }
}

TEST(StringUtilsTest, EndsWith)
{
    EXPECT_TRUE(str::endsWith("file.txt", ".txt"));
    EXPECT_FALSE(str::endsWith("file.TXT", ".txt"));
    EXPECT_TRUE(str::endsWith("txt", "txt"));
    EXPECT_FALSE(str::endsWith("txt", ""));
    EXPECT_FALSE(str::endsWith("xt", "txt"));
    EXPECT_FALSE(str::endsWith("", ""));
}

// Two digits a byte, the high half first, every digit lowercase; and the check takes only text of exactly that many
// such digits, so that what one writes the other takes back.
TEST(StringUtilsTest, LowerHexWritesAndChecksLowercaseDigits)
{
    unsigned char const bytes[] = {0x00, 0x0f, 0xf0, 0x9a, 0xff};
    EXPECT_EQ(str::lowerHex(bytes, sizeof bytes), "000ff09aff");
    EXPECT_EQ(str::lowerHex(bytes, 0), "");
    EXPECT_TRUE(str::isLowerHex(str::lowerHex(bytes, sizeof bytes), 2 * sizeof bytes));

    struct SCase
    {
        char const* text;
        std::size_t length;
        bool taken;
    };
    SCase const cases[] = {
        {"0123456789abcdef", 16, true},
        {"", 0, true},
        {"0123456789abcdef", 15, false},
        {"0123456789abcdef", 17, false},
        {"0123456789ABCDEF", 16, false},
        {"0123456789abcdeg", 16, false},
        {"0123456789abcde ", 16, false},
        {"-123456789abcdef", 16, false},
    };
    for (SCase const& c : cases)
        EXPECT_EQ(str::isLowerHex(c.text, c.length), c.taken) << c.text << " " << c.length;
}
