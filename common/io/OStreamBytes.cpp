/*
 * Appends each write to a locked byte vector and renders all of it as hex text on demand.
 */
#include "io/OStreamBytes.h"

#include "io/StreamSupport.h"

namespace nimbral::io {

long OStreamBytes::write(char const* data, long len)
{
    if (!internal::mayWrite(m_lastError, data, len))
        return 0;
    m_bytes.with([&](std::vector<char>& bytes) { bytes.insert(bytes.end(), data, data + len); });
    return len;
}

gen::Result OStreamBytes::lastError()
{
    return m_lastError.get();
}

std::string OStreamBytes::toHex()
{
    static char const digits[] = "0123456789ABCDEF";
    return m_bytes.with([](std::vector<char> const& bytes) {
        std::string hex;
        hex.reserve(bytes.size() * 2);
        for (char c : bytes) {
            // The cast comes first so that a byte such as 0xA3, negative as a char, indexes digits
            // by 10 and 3, giving "A3".
            auto byte = static_cast<unsigned char>(c);
            hex += digits[byte >> 4];
            hex += digits[byte & 0x0F];
        }
        return hex;
    });
}

} // namespace nimbral::io
