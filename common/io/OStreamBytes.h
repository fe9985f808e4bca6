#pragma once

#include "io/Stream.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

#include <string>
#include <vector>

namespace nimbral::io {

// Collects every byte written.
class OStreamBytes : public internal::IOStream<char>
{
public:
    long write(char const* data, long len) override;
    gen::Result lastError() override;

    // Two upper-case hex digits per byte, high half first ("009FFF" for 00 9F FF).
    std::string toHex();

private:
    sync::internal::SafeData<sync::Locker, gen::Result> m_lastError;
    sync::internal::SafeData<sync::Locker, std::vector<char>> m_bytes;
};

} // namespace nimbral::io
