#pragma once

#include <cryptopp/sha.h>

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace thisapp::internal {

// The SHA-256 digest of a file's contents, taken a block at a time while they are copied, so that the contents marks
// (ContentsMarks.h) can tell a backup copy by what it holds without reading it again.
class CContentsDigest
{
public:
    void add(char const* bytes, std::size_t count);
    // A hole reads as zeros, and counts as such.
    void addZeros(off_t count);
    // The digest of everything added, as 64 lowercase hexadecimal digits; the digest starts anew afterwards.
    std::string hex();

private:
    CryptoPP::SHA256 m_hash;
};

// Whether text is a digest as hex() writes it.
bool isDigestText(std::string const& text);

} // namespace thisapp::internal
