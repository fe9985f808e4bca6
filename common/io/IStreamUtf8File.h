#pragma once

#include "io/Stream.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

#include <cstdio>

namespace nimbral::io {

// Reads a UTF-8 text file one line at most per read, after its byte-order mark. The bytes are delivered
// as they are. size() counts the mark and the position does not, so a file with a mark ends by a read
// that fails with {5,3} rather than by isEnd().
class IStreamUtf8File : public internal::IIStream<char>
{
public:
    struct SFileOptions
    {
        long size = 0;
        long position = 0;
        std::FILE* file = nullptr;
        int encoding = 0;
    };

    IStreamUtf8File() = default;
    ~IStreamUtf8File() override;
    IStreamUtf8File(IStreamUtf8File const&) = delete;
    IStreamUtf8File& operator=(IStreamUtf8File const&) = delete;

    // {5,5} null or empty path, {5,7} already open, {5,42} cannot open, {5,204} seeking failed,
    // {5,45} the mark could not be read.
    gen::Result open(char const* path);

    bool isBegin() override;
    bool isEnd() override;
    bool read(char* buf, long len, long& outLen) override;
    long size() override;
    gen::Result lastError() override;

private:
    sync::internal::SafeData<sync::Locker, SFileOptions> m_options;
    sync::internal::SafeData<sync::Locker, gen::Result> m_lastError;
};

} // namespace nimbral::io
