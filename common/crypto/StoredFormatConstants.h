#pragma once

#include <cstddef>

namespace nimbral::cryptopp::internal {

// WARNING: every file this program has ever written depends on the texts below. Changing any of them makes every
// stored file unreadable: passwords no longer give the same keys, and headers no longer pass their check.
// They are printable ASCII with no zero byte inside (the derivation hashes its working text up to the first zero).

// Prefixes of the key-derivation extension steps: the first step, then odd and even steps.
inline constexpr char kKeyPrefixFirst[] = "QvK";
inline constexpr char kKeyPrefixOdd[] = "QvO";
inline constexpr char kKeyPrefixEven[] = "QvE";
inline constexpr std::size_t kKeyPrefixSize = 3;

// The program's own text inside the block whose digest is the header check value.
inline constexpr char kHeaderCheckText[] = "QuorvaneFmt";
inline constexpr std::size_t kHeaderCheckTextSize = 11;

static_assert(sizeof(kKeyPrefixFirst) == kKeyPrefixSize + 1 && sizeof(kKeyPrefixOdd) == kKeyPrefixSize + 1
        && sizeof(kKeyPrefixEven) == kKeyPrefixSize + 1,
    "key prefixes are 3 bytes");
static_assert(sizeof(kHeaderCheckText) == kHeaderCheckTextSize + 1, "the header check text is 11 bytes");

} // namespace nimbral::cryptopp::internal
