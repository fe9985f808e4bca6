#pragma once

// Plain reference forms of RC5-32/16 and RC6-32/20, written from the published algorithms and kept apart from the
// library, so that key lengths the library's own tests never reach (RC5 and RC6 with 24- to 64-byte keys) can be
// checked against an independent computation.

#include <cstdint>
#include <vector>

namespace qvtest {

using Bytes = std::vector<std::uint8_t>;

// One 8-byte block enciphered with RC5-32/r/b, b = key.size(); the library's default is 16 rounds, the published
// vectors use 12.
Bytes referenceRc5Encrypt(const Bytes& key, const Bytes& block, unsigned rounds = 16);

// One 16-byte block enciphered with RC6-32/20/b, b = key.size().
Bytes referenceRc6Encrypt(const Bytes& key, const Bytes& block);

} // namespace qvtest
