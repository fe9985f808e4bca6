/*
 * Recognises a Unicode byte-order mark at the start of a buffer and gives each mark's byte length.
 * A reader can use the two together to name the encoding and skip past its mark.
 */
#include "io/ByteOrderMark.h"

namespace nimbral::io {

int encodingOfMark(unsigned char const* bytes, std::size_t count)
{
    auto startsWith = [&](unsigned char const* mark, std::size_t length) {
        // A buffer shorter than a mark never matches it. For example, with count 2 and bytes FF
        // FE, the UTF-32 little-endian test fails and UTF-16 little-endian is returned.
        if (count < length)
            return false;
        for (std::size_t i = 0; i < length; ++i) {
            if (bytes[i] != mark[i])
                return false;
        }
        return true;
    };
    static unsigned char const utf32be[] = {0x00, 0x00, 0xFE, 0xFF};
    static unsigned char const utf32le[] = {0xFF, 0xFE, 0x00, 0x00};
    static unsigned char const utf8[] = {0xEF, 0xBB, 0xBF};
    static unsigned char const utf16be[] = {0xFE, 0xFF};
    static unsigned char const utf16le[] = {0xFF, 0xFE};
    // Tried longest first, because the UTF-32 little-endian mark begins with the UTF-16
    // little-endian one.
    if (startsWith(utf32be, 4))
        return encoding::Utf32BigEndian;
    if (startsWith(utf32le, 4))
        return encoding::Utf32LittleEndian;
    if (startsWith(utf8, 3))
        return encoding::Utf8;
    if (startsWith(utf16be, 2))
        return encoding::Utf16BigEndian;
    if (startsWith(utf16le, 2))
        return encoding::Utf16LittleEndian;
    return encoding::None;
}

long markLength(int encodingCode)
{
    switch (encodingCode) {
    case encoding::Utf8:
        return 3;
    case encoding::Utf16BigEndian:
    case encoding::Utf16LittleEndian:
        return 2;
    case encoding::Utf32BigEndian:
    case encoding::Utf32LittleEndian:
        return 4;
    default:
        return 0;
    }
}

} // namespace nimbral::io
