/*
 * Reads a caller's string in place. setText records the pointer and length, and read copies from
 * the stored position through readText, which holds the options' lock during the copy.
 */
#include "io/IStreamText.h"

#include "io/StreamSupport.h"

#include <algorithm>
#include <string>

namespace nimbral::io::internal {

template <class C>
void IStreamText<C>::setText(C const* text)
{
    setText(text, text == nullptr ? 0 : static_cast<long>(std::char_traits<C>::length(text)));
}

template <class C>
void IStreamText<C>::setText(C const* text, long length)
{
    if (text == nullptr)
        m_options.set({});
    else
        m_options.set({text, std::max(length, 0L), 0});
}

template <class C>
bool IStreamText<C>::isBegin()
{
    return isTextBegin(m_options.get());
}

template <class C>
bool IStreamText<C>::isEnd()
{
    return isTextEnd(m_options.get());
}

template <class C>
bool IStreamText<C>::read(C* buf, long len, long& outLen)
{
    return readText(m_options, m_lastError, buf, len, outLen, [&](STextOpt& o, long n) {
        // n is already min(len, length - position): with length 5, position 3 and len 10, two
        // characters are copied.
        std::copy(o.text + o.position, o.text + o.position + n, buf);
        o.position += n;
        outLen = n;
        return true;
    });
}

template <class C>
long IStreamText<C>::size()
{
    return m_options.get().length;
}

template <class C>
gen::Result IStreamText<C>::lastError()
{
    return m_lastError.get();
}

template class IStreamText<char>;

} // namespace nimbral::io::internal
