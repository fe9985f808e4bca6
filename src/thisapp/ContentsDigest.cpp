#include "thisapp/ContentsDigest.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace thisapp::internal {

void CContentsDigest::add(char const* bytes, std::size_t count)
{
    m_hash.Update(reinterpret_cast<CryptoPP::byte const*>(bytes), count);
}

void CContentsDigest::addZeros(off_t count)
{
    static std::array<CryptoPP::byte, 1 << 16> const zeros{};
    for (off_t left = count; left > 0;) {
        std::size_t const now = static_cast<std::size_t>(std::min<off_t>(left, zeros.size()));
        m_hash.Update(zeros.data(), now);
        left -= static_cast<off_t>(now);
    }
}

std::string CContentsDigest::hex()
{
    std::array<CryptoPP::byte, CryptoPP::SHA256::DIGESTSIZE> digest{};
    m_hash.Final(digest.data());
    static char const digits[] = "0123456789abcdef";
    std::string text;
    for (CryptoPP::byte const b : digest) {
        text += digits[b >> 4];
        text += digits[b & 0x0f];
    }
    return text;
}

bool isDigestText(std::string const& text)
{
    return text.size() == 2 * CryptoPP::SHA256::DIGESTSIZE && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

} // namespace thisapp::internal
