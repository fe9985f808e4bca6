#pragma once

#include "crypto/engine/EncryptCallback.h"
#include "crypto/engine/SymmetricEngine.h"
#include "crypto/engine/cryptopp/JobState.h"
#include "err/Result.h"
#include "io/Stream.h"

#include <cstdint>
#include <vector>

namespace nimbral::cryptopp::internal {

// Everything one encryption job is given.
struct EncryptRequest
{
    io::internal::IIStream<char>* in = nullptr;
    io::internal::IOStream<char>* out = nullptr;
    std::vector<std::uint8_t> const* key = nullptr;
    std::vector<std::uint8_t> const* iv = nullptr;
    std::uint64_t bufferSize = 0;
    std::uint64_t progressIntervalMs = 0;
    bool randomHeader = false;
    crypto::IEncryptCallback* callback = nullptr;
    long long userData = 0;
};

// The encryption loop of every encryptor: writes E(header || plaintext || zero fill) as one cipher stream, in chunks
// that are read ahead and written behind the enciphering, reporting start, progress and end to the callback and
// ending early on a stop request.
// It is one function for all instances; the engine brings the cipher, the identifier and the lengths.
gen::Result2 runEncryptJob(crypto::ISymmetricEncryptorEngine& engine, JobState& state, EncryptRequest const& request);

} // namespace nimbral::cryptopp::internal
