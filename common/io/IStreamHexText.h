#pragma once

#include "io/Stream.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

namespace nimbral::io::internal {

// Decodes a caller's hexadecimal text into bytes; white space is ignored anywhere, also inside a pair.
// The text is not copied: the caller keeps it alive.
template <class C>
class IStreamHexText : public IIStream<C>
{
public:
    struct STextOpt
    {
        C const* text = nullptr;
        long length = 0;
        long position = 0;
        long byteCount = 0;
    };

    // Null clears the stream and gives {0,0}. A pair that is not two hex digits gives {5,5} and an empty
    // stream. A last digit without a partner is accepted and never delivered.
    gen::Result setText(C const* hexText);

    bool isBegin() override;
    bool isEnd() override;
    // Asking for more bytes than remain stores the rest, reports their number and returns false.
    bool read(C* buf, long len, long& outLen) override;
    // Bytes the whole text decodes to (not what is left).
    long size() override;
    gen::Result lastError() override;

private:
    sync::internal::SafeData<sync::Locker, STextOpt> m_options;
    sync::internal::SafeData<sync::Locker, gen::Result> m_lastError;
};

extern template class IStreamHexText<char>;

} // namespace nimbral::io::internal
