#pragma once

#include "io/Stream.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

namespace nimbral::io::internal {

// Reads a caller's zero-terminated string, which is not copied: the caller keeps it alive.
template <class C>
class IStreamText : public IIStream<C>
{
public:
    struct STextOpt
    {
        C const* text = nullptr;
        long length = 0;
        long position = 0;
    };

    // Null clears the stream; a new text starts from its beginning.
    void setText(C const* text);
    // The same for a text of the given length, which may hold NUL characters.
    void setText(C const* text, long length);

    bool isBegin() override;
    bool isEnd() override;
    bool read(C* buf, long len, long& outLen) override;
    long size() override;
    gen::Result lastError() override;

private:
    sync::internal::SafeData<sync::Locker, STextOpt> m_options;
    sync::internal::SafeData<sync::Locker, gen::Result> m_lastError;
};

extern template class IStreamText<char>;

} // namespace nimbral::io::internal
