#include "web/SettingText.h"

#include "IndependentDecipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

using nimbral::gen::Result;
using nimbral::gen::Result2;
using thisapp::decryptSettingText;
using thisapp::encryptSettingText;

namespace {

char const kPassword[] = "Zk4";

struct LengthCase
{
    std::string plain;
    std::size_t hexDigits;
};

TEST(SettingTextTest, StoresTheWholeEncryptedFileAsUpperCaseHexReadableByPlainBlowfish)
{
    LengthCase const cases[] = {
        {"a", 128},
        {"12345678", 128},
        {"123456789", 144},
        {"p\xC3\xA4sswort!", 144}, // 10 UTF-8 bytes
        {std::string(16, 'x'), 144},
        {std::string(17, 'x'), 160},
        // A NUL byte is part of the secret.
        {std::string("a\0b", 3), 128},
    };
    for (LengthCase const& c : cases) {
        SCOPED_TRACE(c.plain);
        std::string hex;
        ASSERT_EQ(encryptSettingText(hex, c.plain, kPassword), Result2{});
        EXPECT_EQ(hex.size(), c.hexDigits);
        EXPECT_TRUE(std::all_of(hex.begin(), hex.end(),
            [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)) || (ch >= 'A' && ch <= 'F'); }));

        webtest::Deciphered const independent = webtest::decipherIndependently(hex, kPassword);
        EXPECT_EQ(independent.storedSize, c.plain.size());
        EXPECT_EQ(independent.data, webtest::zeroFilled(c.plain));

        std::string back;
        ASSERT_EQ(decryptSettingText(back, hex, kPassword), Result2{});
        EXPECT_EQ(back, c.plain);
    }
}

TEST(SettingTextTest, HeaderCarriesRandomBytes)
{
    // Six random bytes are never all zero in practice; what matters here is that they are switched on.
    std::string hex, back;
    ASSERT_EQ(encryptSettingText(hex, "secret", kPassword), Result2{});
    std::string const randomBytes = webtest::decipherIndependently(hex, kPassword).header.substr(48, 6);
    EXPECT_NE(randomBytes, std::string(6, '\0'));
    ASSERT_EQ(decryptSettingText(back, hex, kPassword), Result2{});
    EXPECT_EQ(back, "secret");
}

TEST(SettingTextTest, UnreadableTextsFailAndLeaveTheOutputAlone)
{
    std::string hex;
    ASSERT_EQ(encryptSettingText(hex, "secret", kPassword), Result2{});
    std::string damaged = hex;
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == '0' ? '1' : '0';

    struct Case
    {
        char const* name;
        std::string text;
        std::string password;
        Result expected;
    } const cases[] = {
        {"not hex", "plain password", kPassword, {5, 5}},
        {"shorter than a header", hex.substr(0, 100), kPassword, {5, 4004}},
        {"another settings password", hex, "abc", {5, 4003}},
        {"damaged", damaged, kPassword, {5, 4003}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string plain = "untouched";
        EXPECT_EQ(decryptSettingText(plain, c.text, c.password).primary, c.expected);
        EXPECT_EQ(plain, "untouched");
    }
}

} // namespace
