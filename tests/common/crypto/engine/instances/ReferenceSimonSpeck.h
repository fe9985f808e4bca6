#pragma once

// Plain reference forms of SIMON64/128, SIMON128/256, SPECK64/128 and SPECK128/256, written from the designers'
// paper and kept apart from the engine's ciphers, in the byte order of stored files: every word most significant
// byte first, a block is x then y, a key is k3, k2, k1, k0 (SPECK: l2, l1, l0, k0).

#include "crypto/AlgIds.h"

#include <cstdint>
#include <vector>

namespace qvtest {

using Bytes = std::vector<std::uint8_t>;

enum class LightweightFamily
{
    Simon,
    Speck,
};

// One block of 8 bytes (key 16 bytes) or 16 bytes (key 32 bytes).
Bytes referenceLightweightEncrypt(LightweightFamily family, const Bytes& key, const Bytes& block);
Bytes referenceLightweightDecrypt(LightweightFamily family, const Bytes& key, const Bytes& block);

// A whole buffer (a multiple of the block length) in CBC mode over the reference.
Bytes referenceLightweightCbc(
    LightweightFamily family, bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in);

// The designers' published answer for one catalogue id, as hex in the stored order.
struct DesignersAnswer
{
    nimbral::crypto::ESymAlg alg;
    LightweightFamily family;
    const char* key;
    const char* plaintext;
    const char* ciphertext;
};

const std::vector<DesignersAnswer>& designersAnswers();
const DesignersAnswer& designersAnswer(nimbral::crypto::ESymAlg alg);

} // namespace qvtest
