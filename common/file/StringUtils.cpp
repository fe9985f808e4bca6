/*
 * Locale-free string helpers: ASCII-only case folding and comparison, strict UTF-8 to wide
 * conversion and back through one-code-point decode and encode steps, C-locale trimming, backslash
 * escapes, boolean words, hex text and a suffix test.
 */
#include "file/StringUtils.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace nimbral::str {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

wchar_t lowerAscii(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        c = lowerAscii(c);
    return text;
}

int compareNoCase(std::string const& a, std::string const& b)
{
    std::size_t const common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Each byte is lowered, then compared as unsigned: "abc" against "ABD" gives 'c' minus
        // 'd', which is -1, and bytes 0x80 and up sort after all ASCII.
        int const left = static_cast<unsigned char>(lowerAscii(a[i]));
        int const right = static_cast<unsigned char>(lowerAscii(b[i]));
        if (left != right)
            return left - right;
    }
    // Equal common parts leave the length to decide, so "ab" comes before "ABC".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool equalsNoCase(std::string const& a, std::string const& b)
{
    // The size check skips the character loop for strings of different length.
    return a.size() == b.size() && compareNoCase(a, b) == 0;
}

bool equalsNoCase(std::wstring const& a, std::wstring const& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

namespace {

constexpr char32_t MaxCodePoint = 0x10FFFF;

bool isSurrogate(char32_t cp)
{
    return cp >= 0xD800 && cp <= 0xDFFF;
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes one sequence starting at s[i]; advances i. False on any malformed sequence.
bool decodeOne(std::string const& s, size_t& i, char32_t& cp)
{
    auto lead = static_cast<unsigned char>(s[i]);
    // extra is the number of continuation bytes; minimum is the smallest value that needs this
    // length, so that overlong forms are rejected.
    size_t extra = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        cp = lead & 0x1F;
        extra = 1;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        cp = lead & 0x0F;
        extra = 2;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        cp = lead & 0x07;
        extra = 3;
        minimum = 0x10000;
    } else {
        // A continuation byte, or a byte of 0xF8 and above, cannot start a sequence.
        return false;
    }
    // Counts the bytes left after the lead; i is below s.size(), so the subtraction cannot wrap.
    if (s.size() - i - 1 < extra)
        return false;
    for (size_t k = 1; k <= extra; ++k) {
        auto byte = static_cast<unsigned char>(s[i + k]);
        if (!isContinuation(byte))
            return false;
        cp = (cp << 6) | (byte & 0x3F);
    }
    // C0 80 decodes to 0, which is below its minimum of 0x80, and F4 90 80 80 decodes to 0x110000;
    // both are refused.
    if (cp < minimum || cp > MaxCodePoint || isSurrogate(cp))
        return false;
    i += extra + 1;
    return true;
}

void encodeOne(char32_t cp, std::string& out)
{
    // The value's range picks the length, with six bits per continuation byte: U+20AC needs three
    // bytes, E2 82 AC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

template <class S>
void trimString(S& s)
{
    size_t end = s.size();
    // Trailing white space is cut first, so an all-space string ends with begin equal to end and
    // becomes empty.
    while (end > 0 && isCSpace(s[end - 1]))
        --end;
    size_t begin = 0;
    while (begin < end && isCSpace(s[begin]))
        ++begin;
    s = s.substr(begin, end - begin);
}

} // namespace

std::wstring utf8ToWide(std::string const& s)
{
    std::wstring out;
    // One input byte yields at most one wide character, so the byte count bounds the output.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        // One malformed sequence discards the whole result.
        if (!decodeOne(s, i, cp))
            return {};
        out += static_cast<wchar_t>(cp);
    }
    return out;
}

std::string wideToUtf8(std::wstring const& s)
{
    static_assert(sizeof(wchar_t) == 4, "wide strings hold one code point per character here");
    std::string out;
    out.reserve(s.size());
    for (wchar_t c : s) {
        // A negative wchar_t converts to a very large char32_t and is refused by the range check.
        auto cp = static_cast<char32_t>(c);
        if (cp > MaxCodePoint || isSurrogate(cp))
            return {};
        encodeOne(cp, out);
    }
    return out;
}

bool isCSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char unescapedChar(char c)
{
    switch (c) {
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    default:
        return c;
    }
}

void trim(std::string& s)
{
    trimString(s);
}

void trim(std::wstring& s)
{
    trimString(s);
}

bool isBoolWord(std::wstring const& text, bool value)
{
    static wchar_t const* const trueWords[] = {L"1", L"ok", L"yes", L"ofcouse", L"true"};
    static wchar_t const* const falseWords[] = {L"0", L"not", L"no", L"never", L"false"};
    // The text up to its first NUL, as a C string reads it.
    std::wstring const read(text.c_str());
    for (wchar_t const* word : value ? trueWords : falseWords) {
        if (equalsNoCase(read, word))
            return true;
    }
    return false;
}

std::string lowerHex(unsigned char const* bytes, std::size_t count)
{
    static char const digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        // The high four bits give the first digit, so byte 0x3C becomes "3c".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

bool isLowerHex(std::string const& text, std::size_t length)
{
    // Uppercase digits fail, and the length must match exactly.
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

bool endsWith(std::string const& text, std::string const& suffix)
{
    // Both lengths count only up to the first NUL, as the C strings read.
    size_t textLen = std::strlen(text.c_str());
    size_t suffixLen = std::strlen(suffix.c_str());
    if (suffixLen == 0 || suffixLen > textLen)
        return false;
    return std::memcmp(text.c_str() + textLen - suffixLen, suffix.c_str(), suffixLen) == 0;
}

} // namespace nimbral::str
