#pragma once

#include "err/Result.h"

namespace nimbral::io::internal {

// An input byte stream. Each call stores its outcome as the stream's last error, so callers can read a
// boolean or a count and ask for the reason afterwards.
template <class C>
class IIStream
{
public:
    virtual ~IIStream() = default;
    virtual bool isBegin() = 0;
    virtual bool isEnd() = 0;

    // True only when read delivered exactly one character; c is untouched otherwise.
    virtual bool readChar(C& c)
    {
        C one{};
        long count = 0;
        if (!read(&one, 1, count) || count != 1)
            return false;
        c = one;
        return true;
    }

    virtual bool read(C* buf, long len, long& outLen) = 0;
    virtual long size() = 0;
    virtual gen::Result lastError() = 0;
};

// An output byte stream; write returns the number of characters written.
template <class C>
class IOStream
{
public:
    virtual ~IOStream() = default;
    virtual long writeChar(C c) { return write(&c, 1); }
    virtual long write(C const* data, long len) = 0;
    virtual gen::Result lastError() = 0;
};

} // namespace nimbral::io::internal
