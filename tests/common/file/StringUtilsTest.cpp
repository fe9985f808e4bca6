#include "file/StringUtils.h"

#include <gtest/gtest.h>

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

TEST(StringUtilsTest, EndsWith)
{
    EXPECT_TRUE(str::endsWith("file.txt", ".txt"));
    EXPECT_FALSE(str::endsWith("file.TXT", ".txt"));
    EXPECT_TRUE(str::endsWith("txt", "txt"));
    EXPECT_FALSE(str::endsWith("txt", ""));
    EXPECT_FALSE(str::endsWith("xt", "txt"));
    EXPECT_FALSE(str::endsWith("", ""));
}
