#pragma once

#include <cstddef>

namespace nimbral::io {

// Encoding codes named by a byte-order mark at the start of a text file.
namespace encoding {
constexpr int None = 0;
constexpr int Utf8 = 1;
constexpr int Utf16BigEndian = 20;
constexpr int Utf16LittleEndian = 21;
constexpr int Utf32BigEndian = 40;
constexpr int Utf32LittleEndian = 41;
} // namespace encoding

// The code of the mark that the first count (up to four) bytes of a file begin with; None without one.
// A UTF-32 mark needs all four bytes, so FF FE 00 00 is UTF-32, not UTF-16.
int encodingOfMark(unsigned char const* bytes, std::size_t count);

// How many bytes the mark of that code takes (0 for None and unknown codes).
long markLength(int encodingCode);

} // namespace nimbral::io
