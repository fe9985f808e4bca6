/*
 * Serves reads from a byte vector held under a lock. setBytes replaces the content, and each read
 * copies from the front and erases what it copied, so size() and isEnd() always describe the bytes
 * still unread.
 */
#include "io/IStreamBytes.h"

#include "io/StreamSupport.h"

#include <algorithm>
#include <cstring>

namespace nimbral::io {

void IStreamBytes::setBytes(std::vector<char> const& bytes)
{
    m_bytes.set(bytes);
}

bool IStreamBytes::isBegin()
{
    return !isEnd();
}

bool IStreamBytes::isEnd()
{
    return m_bytes.with([](std::vector<char> const& bytes) { return bytes.empty(); });
}

bool IStreamBytes::read(char* buf, long len, long& outLen)
{
    if (std::optional<bool> answer = internal::answerTrivialRead(m_lastError, buf, len, outLen))
        return *answer;
    return m_bytes.with([&](std::vector<char>& bytes) {
        outLen = std::min(len, static_cast<long>(bytes.size()));
        // Nothing is left, so the read returns false with outLen 0, which readChar reports as a
        // failed read.
        if (outLen == 0)
            return false;
        std::memcpy(buf, bytes.data(), static_cast<size_t>(outLen));
        bytes.erase(bytes.begin(), bytes.begin() + outLen);
        return true;
    });
}

long IStreamBytes::size()
{
    return m_bytes.with([](std::vector<char> const& bytes) { return static_cast<long>(bytes.size()); });
}

gen::Result IStreamBytes::lastError()
{
    return m_lastError.get();
}

} // namespace nimbral::io
