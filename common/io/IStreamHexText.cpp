/*
 * Turns a caller's hex text into bytes on demand. setText checks and counts the whole text once
 * with countBytes, so a bad pair is refused before any read, and it stores the text, length and
 * byte count. read then decodes pairs from the saved position with decodeByte, which skips white
 * space through nextDigit. Positions count characters of the text, not bytes, while size() reports
 * the byte count from setText.
 */
#include "io/IStreamHexText.h"

#include "io/HexDigit.h"
#include "io/IoCodes.h"
#include "io/StreamSupport.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace nimbral::io::internal {

namespace {

template <class C>
bool isSpace(C c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Counts the bytes of a hex text; false when a complete pair is not two hex digits.
template <class C>
bool countBytes(C const* text, long length, long& byteCount)
{
    byteCount = 0;
    C high{};
    bool haveHigh = false;
    // Example: "0A F" counts one byte; '0' and 'A' make a pair, and 'F' is left as high with no
    // partner and is never checked.
    for (long i = 0; i < length; ++i) {
        if (isSpace(text[i]))
            continue;
        if (!haveHigh) {
            high = text[i];
            haveHigh = true;
            continue;
        }
        if (hexDigitValue(high) < 0 || hexDigitValue(text[i]) < 0)
            return false;
        ++byteCount;
        haveHigh = false;
    }
    return true;
}

// Takes the next character that is not white space; false at the end of the text.
template <class C>
bool nextDigit(C const* text, long length, long& position, C& digit)
{
    while (position < length && isSpace(text[position]))
        ++position;
    if (position >= length)
        return false;
    digit = text[position++];
    return true;
}

template <class C>
bool decodeByte(C const* text, long length, long& position, C& byte)
{
    C high{};
    C low{};
    if (!nextDigit(text, length, position, high) || !nextDigit(text, length, position, low))
        return false;
    int h = hexDigitValue(high);
    int l = hexDigitValue(low);
    if (h < 0 || l < 0)
        return false;
    // Example: "9F" gives 9*16+15 = 159.
    byte = static_cast<C>(h * 16 + l);
    return true;
}

} // namespace

template <class C>
gen::Result IStreamHexText<C>::setText(C const* hexText)
{
    if (hexText == nullptr) {
        m_options.set({});
        return {};
    }
    auto length = static_cast<long>(std::char_traits<C>::length(hexText));
    long byteCount = 0;
    if (!countBytes(hexText, length, byteCount)) {
        m_options.set({});
        return codes::InvalidArgument;
    }
    m_options.set({hexText, length, 0, byteCount});
    return {};
}

template <class C>
bool IStreamHexText<C>::isBegin()
{
    return isTextBegin(m_options.get());
}

template <class C>
bool IStreamHexText<C>::isEnd()
{
    return isTextEnd(m_options.get());
}

template <class C>
bool IStreamHexText<C>::read(C* buf, long len, long& outLen)
{
    // wanted is min(len, characters left), so it can exceed the bytes left. For "0A FF" (5
    // characters, 2 bytes) and len 10, two bytes are stored, outLen is 2 and the read returns
    // false.
    return readText(m_options, m_lastError, buf, len, outLen, [&](STextOpt& o, long wanted) {
        long stored = 0;
        while (stored < wanted && decodeByte(o.text, o.length, o.position, buf[stored]))
            ++stored;
        outLen = stored;
        return stored == wanted;
    });
}

template <class C>
long IStreamHexText<C>::size()
{
    return m_options.get().byteCount;
}

template <class C>
gen::Result IStreamHexText<C>::lastError()
{
    return m_lastError.get();
}

template class IStreamHexText<char>;

} // namespace nimbral::io::internal
