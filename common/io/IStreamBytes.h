#pragma once

#include "io/Stream.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

#include <vector>

namespace nimbral::io {

// Reads a byte vector from its front; read bytes are removed.
class IStreamBytes : public internal::IIStream<char>
{
public:
    void setBytes(std::vector<char> const& bytes);

    // True while bytes are left (the stream has no other notion of a beginning).
    bool isBegin() override;
    bool isEnd() override;
    bool read(char* buf, long len, long& outLen) override;
    // The bytes left.
    long size() override;
    gen::Result lastError() override;

private:
    sync::internal::SafeData<sync::Locker, gen::Result> m_lastError;
    sync::internal::SafeData<sync::Locker, std::vector<char>> m_bytes;
};

} // namespace nimbral::io
