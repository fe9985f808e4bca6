#include "dialogs/HexText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct SHexCase
{
    std::string text;
    nimbral::gen::Result check;
    Bytes bytes; // expected conversion when the check passes
};

class HexTextCheck : public testing::TestWithParam<SHexCase>
{
};

TEST_P(HexTextCheck, ChecksAndConverts)
{
    SHexCase const& c = GetParam();
    EXPECT_EQ(c.check, thisapp::checkHexText(c.text));

    Bytes bytes{0xEE};
    nimbral::gen::Result const converted = thisapp::hexTextToBytes(bytes, c.text);
    EXPECT_EQ(c.check, converted);
    EXPECT_EQ(c.bytes, bytes);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, HexTextCheck, testing::Values(
    SHexCase{"00", {0, 0}, {0x00}},
    SHexCase{"0123456789ABCDEF", {0, 0}, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
    SHexCase{"abcdef", {0, 0}, {0xAB, 0xCD, 0xEF}},
    // every ASCII white-space character is skipped, also between the two digits of one byte
    SHexCase{"a\tb c\nd\ve\ff\r0 1", {0, 0}, {0xAB, 0xCD, 0xEF, 0x01}},
    SHexCase{"", {0, 0}, {}},
    SHexCase{"ABC", {5, 501}, {}},
    SHexCase{"A", {5, 501}, {}},
    SHexCase{"AG", {5, 502}, {}},
    SHexCase{"GA", {5, 502}, {}},
    SHexCase{"00 0x", {5, 502}, {}},
    SHexCase{"0-01", {5, 502}, {}},
    // UTF-8 of a non-ASCII letter: bytes from 0x80 up are neither digits nor white space
    SHexCase{"00\xC3\xA9", {5, 502}, {}},
    // a non-breaking space is not white space either
    SHexCase{"00\xC2\xA0" "00", {5, 502}, {}}));
// clang-format on

TEST(HexTextDisplay, SixteenPairsALineWithBlanksBetween)
{
    EXPECT_EQ(QString(), thisapp::bytesToHexText({}));
    EXPECT_EQ(QStringLiteral("0F"), thisapp::bytesToHexText({0x0F}));
    EXPECT_EQ(QStringLiteral("00 01 A0 FF 10 20 30 40"),
        thisapp::bytesToHexText({0x00, 0x01, 0xA0, 0xFF, 0x10, 0x20, 0x30, 0x40}));

    Bytes sixteen(16, 0xAB);
    QString const line = QStringLiteral("AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB\n");
    EXPECT_EQ(line, thisapp::bytesToHexText(sixteen));

    Bytes seventeen(17, 0xAB);
    EXPECT_EQ(line + QStringLiteral("AB"), thisapp::bytesToHexText(seventeen));

    Bytes thirtyTwo(32, 0xAB);
    EXPECT_EQ(line + line, thisapp::bytesToHexText(thirtyTwo));
}

TEST(HexTextDisplay, DisplayFormReadsBackToTheSameBytes)
{
    Bytes bytes;
    for (int i = 0; i < 70; ++i)
        bytes.push_back(static_cast<unsigned char>(i * 37));
    std::string const text = thisapp::bytesToHexText(bytes).toStdString();
    ASSERT_EQ((nimbral::gen::Result{0, 0}), thisapp::checkHexText(text));
    Bytes back;
    thisapp::hexTextToBytes(back, text);
    EXPECT_EQ(bytes, back);
}

} // namespace
