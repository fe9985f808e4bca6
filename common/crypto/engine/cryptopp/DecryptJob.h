#pragma once

#include "crypto/engine/DecryptCallback.h"
#include "crypto/engine/SymmetricEngine.h"
#include "crypto/engine/cryptopp/JobState.h"
#include "err/Result.h"
#include "io/Stream.h"

#include <cstdint>
#include <vector>

namespace nimbral::cryptopp::internal {

// Everything one decryption job is given.
struct DecryptRequest
{
    io::internal::IIStream<char>* in = nullptr;
    io::internal::IOStream<char>* out = nullptr;
    std::vector<std::uint8_t> const* key = nullptr;
    std::vector<std::uint8_t> const* iv = nullptr;
    std::uint64_t bufferSize = 0;
    std::uint64_t progressIntervalMs = 0;
    crypto::IDecryptCallback* callback = nullptr;
    long long userData = 0;
};

// The decryption loop of every decryptor: deciphers the input as one cipher stream in chunks (read ahead and written
// behind the deciphering), checks the header of the first chunk, and writes exactly the stored plaintext length,
// never the fill or bytes after the data.
// It is one function for all instances; the engine brings the cipher, the identifier and the lengths.
gen::Result2 runDecryptJob(crypto::ISymmetricDecryptorEngine& engine, JobState& state, DecryptRequest const& request);

} // namespace nimbral::cryptopp::internal
