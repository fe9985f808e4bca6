#pragma once

#include "crypto/AlgIds.h"
#include "err/Result.h"

#include <cstdint>
#include <vector>

namespace nimbral::cryptopp::internal {

// Digest length in bytes of a hash; 0 for an identifier without one. Some hashes have a length but cannot be
// computed (calcHash rejects them).
std::int32_t hashDigestSize(crypto::EHash hash);

// Hashes length bytes of data with the hash selected by its identifier and replaces digest with the result.
// Null data or a length of 0 or less gives as many zero bytes as the digest is long (not the digest of the empty
// text): password keys of files already written rely on it.
// Failures leave digest untouched: {5,700} hash that cannot be computed, {53, error type} library exception,
// {5,4000} any other exception.
gen::Result calcHash(
    std::vector<std::uint8_t>& digest, crypto::EHash hash, const std::uint8_t* data, std::int32_t length);

} // namespace nimbral::cryptopp::internal
