/*
 * Parses hexadecimal key text with one pair walker that both the check and the conversion use, so
 * they accept exactly the same input; formats bytes back into rows of 16.
 */
#include "dialogs/HexText.h"

#include "io/HexDigit.h"

#include <cstddef>

namespace thisapp {

namespace {

constexpr nimbral::gen::Result kOddDigitCount{5, 501};
constexpr nimbral::gen::Result kNotHexDigit{5, 502};

bool isHexSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Walks the text's non-space bytes as pairs; onByte(value) gets each well-formed pair.
template <class OnByte>
nimbral::gen::Result forEachHexPair(std::string const& text, OnByte onByte)
{
    // high holds the first digit of the pending pair; a non-digit is kept as a negative value and
    // is reported only once its pair is complete.
    int high = -1;
    bool haveHigh = false;
    for (char c : text) {
        if (isHexSpace(c))
            continue;
        if (!haveHigh) {
            high = nimbral::io::hexDigitValue(c);
            haveHigh = true;
            continue;
        }
        int const low = nimbral::io::hexDigitValue(c);
        if (high < 0 || low < 0)
            return kNotHexDigit;
        // Example: the text "a 1" gives high 10 and low 1, so the byte 10*16+1 = 161.
        onByte(static_cast<unsigned char>(high * 16 + low));
        haveHigh = false;
    }
    // A leftover single digit is reported as an odd count, even when it is a non-digit.
    return haveHigh ? kOddDigitCount : nimbral::gen::Result{};
}

} // namespace

nimbral::gen::Result checkHexText(std::string const& text)
{
    return forEachHexPair(text, [](unsigned char) {});
}

nimbral::gen::Result hexTextToBytes(std::vector<unsigned char>& bytes, std::string const& text)
{
    bytes.clear();
    // Reserved up front so no key byte is left behind in a buffer given up by a reallocation.
    bytes.reserve(text.size() / 2 + 1);
    nimbral::gen::Result const result = forEachHexPair(text, [&bytes](unsigned char value) { bytes.push_back(value); });
    if (result.isSet())
        bytes.clear();
    return result;
}

QString bytesToHexText(std::vector<unsigned char> const& bytes)
{
    static char const kDigits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(static_cast<int>(bytes.size() * 3));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += QLatin1Char(kDigits[bytes[i] >> 4]);
        text += QLatin1Char(kDigits[bytes[i] & 0x0F]);
        // n counts the bytes written so far: with 17 bytes, bytes 1 to 15 get a blank, the 16th a
        // line feed and the 17th nothing.
        std::size_t const n = i + 1;
        if (n % 16 == 0)
            text += QLatin1Char('\n');
        else if (n < bytes.size())
            text += QLatin1Char(' ');
    }
    return text;
}

} // namespace thisapp
