#pragma once

#include "crypto/AlgIds.h"
#include "err/Result.h"

#include <cstdint>
#include <vector>

namespace nimbral::cryptopp::internal {

// Derives a key of keySize bytes from a zero-terminated password (null counts as empty): the password's digest,
// followed, while that is too short, by digests of a fixed prefix and the password's first 125 bytes.
// The empty password gives a zero first digest (see calcHash); stored files rely on that, so it stays.
// A failure of the hash is returned unchanged with the key left empty; {5,700} for a hash that cannot be computed.
gen::Result passwordToKey(
    std::vector<std::uint8_t>& key, std::int32_t keySize, crypto::EHash hash, const char* password);

} // namespace nimbral::cryptopp::internal
