#pragma once

#include <cstddef>
#include <string>

namespace nimbral::str {

// UTF-8 to wide characters (one code point each, up to 0x10FFFF). Malformed UTF-8 (bad or truncated
// sequences, overlong forms, surrogates, values above 0x10FFFF) gives an empty string, never an exception.
std::wstring utf8ToWide(std::string const& s);
// The reverse; a string holding a surrogate or a value above 0x10FFFF gives an empty string.
std::string wideToUtf8(std::wstring const& s);

// Space, tab, line feed, vertical tab, form feed or carriage return: white space in the C locale, for any byte or
// wide character (a negative byte is none of them).
bool isCSpace(int c);

// The character a backslash escape stands for: "n", "r" and "t" the control characters, any other itself.
char unescapedChar(char c);

// Removes leading and trailing space, tab, line feed, vertical tab, form feed and carriage return in place.
void trim(std::string& s);
void trim(std::wstring& s);

// With value true: whether text is one of "1", "ok", "yes", "ofcouse", "true"; with false: one of "0",
// "not", "no", "never", "false". Case is ignored; text counts up to its first NUL.
bool isBoolWord(std::wstring const& text, bool value);

// Letter case of the ASCII letters alone, the same under every locale. Keys, names and codes of the program are
// compared this way: the C library's strcasecmp and tolower follow the process's locale, and under a Turkish one 'I'
// and 'i' are not each other's case. Every other byte or character stands for itself.
char lowerAscii(char c);
wchar_t lowerAscii(wchar_t c);
std::string lowerAscii(std::string text);
// Ordered as strcasecmp orders in the "C" locale (bytes as unsigned after lowering the ASCII letters), over the whole
// strings: below zero when a comes first, zero when they are equal without regard to ASCII case.
int compareNoCase(std::string const& a, std::string const& b);
// Same length and equal without regard to ASCII case.
bool equalsNoCase(std::string const& a, std::string const& b);
bool equalsNoCase(std::wstring const& a, std::wstring const& b);

// Bytes as lowercase hexadecimal digits, two a byte, the high half first; and whether text is length such digits.
std::string lowerHex(unsigned char const* bytes, std::size_t count);
bool isLowerHex(std::string const& text, std::size_t length);

// Case-sensitive suffix test; an empty suffix gives false.
bool endsWith(std::string const& text, std::string const& suffix);

} // namespace nimbral::str
