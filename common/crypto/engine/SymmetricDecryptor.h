#pragma once

#include "crypto/AlgIds.h"
#include "crypto/engine/DecryptCallback.h"
#include "err/Result.h"
#include "io/Stream.h"

#include <cstdint>
#include <vector>

namespace nimbral::crypto {

// The decrypting twin of ISymmetricEncryptor: reads the encrypted-file format, recognises a wrong key by the
// header's check value and writes exactly the stored plaintext.
class ISymmetricDecryptor
{
public:
    using InStream = io::internal::IIStream<char>;
    using OutStream = io::internal::IOStream<char>;
    using Bytes = std::vector<std::uint8_t>;

    virtual ~ISymmetricDecryptor() = default;

    virtual ECryptoLib cryptoLib() const = 0;
    virtual ESymAlg symAlg() const = 0;
    virtual std::uint64_t keySize() const = 0;
    virtual std::uint64_t ivSize() const = 0;
    virtual bool isBusy() const = 0;
    virtual bool isStopped() const = 0;
    virtual float progress() const = 0;

    // Derives the key from the password with the hash, then runs the full key entry.
    // A failed derivation r returns {r, {5,4042}} without any callback.
    virtual gen::Result2 decryptWithPassword(InStream* in, OutStream* out, char const* password, EHash hash,
        Bytes const& iv, std::uint64_t bufferSize, std::uint64_t progressIntervalMs, IDecryptCallback* callback,
        long long userData)
        = 0;
    // Zero IV, 32768-byte chunks, progress at most every 400 ms.
    virtual gen::Result2 decryptWithPassword(
        InStream* in, OutStream* out, char const* password, EHash hash, IDecryptCallback* callback, long long userData)
        = 0;
    // As above with the algorithm's own password hash.
    virtual gen::Result2 decryptWithPassword(
        InStream* in, OutStream* out, char const* password, IDecryptCallback* callback, long long userData)
        = 0;

    // The streaming job itself.
    virtual gen::Result2 decryptWithKey(InStream* in, OutStream* out, Bytes const& key, Bytes const& iv,
        std::uint64_t bufferSize, std::uint64_t progressIntervalMs, IDecryptCallback* callback, long long userData)
        = 0;
    // 32768-byte chunks, progress at most every 400 ms.
    virtual gen::Result2 decryptWithKey(
        InStream* in, OutStream* out, Bytes const& key, Bytes const& iv, IDecryptCallback* callback, long long userData)
        = 0;
    // As above with a zero IV.
    virtual gen::Result2 decryptWithKey(
        InStream* in, OutStream* out, Bytes const& key, IDecryptCallback* callback, long long userData)
        = 0;

    // Asks a running job to end before its next chunk.
    virtual void stop() = 0;
};

} // namespace nimbral::crypto
