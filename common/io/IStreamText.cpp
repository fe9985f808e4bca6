#include "io/IStreamText.h"

#include "io/IoCodes.h"

#include <algorithm>
#include <string>

namespace nimbral::io::internal {

template <class C>
void IStreamText<C>::setText(C const* text)
{
    if (text == nullptr)
        m_options.set({});
    else
        m_options.set({text, static_cast<long>(std::char_traits<C>::length(text)), 0});
}

template <class C>
bool IStreamText<C>::isBegin()
{
    STextOpt o = m_options.get();
    return o.text != nullptr && o.length != 0 && o.position == 0;
}

template <class C>
bool IStreamText<C>::isEnd()
{
    STextOpt o = m_options.get();
    return o.text == nullptr || o.length == 0 || o.position >= o.length;
}

template <class C>
bool IStreamText<C>::read(C* buf, long len, long& outLen)
{
    m_lastError.set({});
    if (len <= 0) {
        outLen = 0;
        return true;
    }
    if (buf == nullptr) {
        m_lastError.set(codes::InvalidArgument);
        return false;
    }
    return m_options.with([&](STextOpt& o) {
        if (o.text == nullptr || o.length == 0)
            return false;
        if (o.position >= o.length) {
            outLen = 0;
            return false;
        }
        long n = std::min(len, o.length - o.position);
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
