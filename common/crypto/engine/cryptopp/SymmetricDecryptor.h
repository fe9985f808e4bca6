/*
 * Gives one algorithm its decryptor. The password entries derive a key and pass it to the key
 * entries, the shorter entries fill in defaults, and every path ends in runDecryptJob over the
 * object's engine and job state. The defaults are an IV of ivSize zero bytes, a buffer of 32768, a
 * report interval of 400 ms and, where no hash is given, the engine's kPasswordHash.
 */
#pragma once

#include "crypto/PasswordKey.h"
#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/SymmetricDecryptor.h"
#include "crypto/engine/cryptopp/DecryptJob.h"
#include "crypto/engine/cryptopp/SymmetricObject.h"

namespace nimbral::cryptopp::internal {

// The decryptor of one algorithm: the password and defaulting entries around the one decryption loop, over an
// engine (CSymmetricDecryptorEngine) that fixes the cipher, the identifier and the lengths.
template <class Engine>
class CSymmetricDecryptor : public CSymmetricObject<crypto::ISymmetricDecryptor, Engine>
{
    using Base = CSymmetricObject<crypto::ISymmetricDecryptor, Engine>;
    using Base::m_engine;
    using Base::m_state;
    using Base::zeroIv;

public:
    using Base::kDefaultBufferSize;
    using Base::kDefaultProgressIntervalMs;
    using typename Base::Bytes;
    using typename Base::InStream;
    using typename Base::OutStream;

    gen::Result2 decryptWithPassword(InStream* in, OutStream* out, char const* password, crypto::EHash hash,
        Bytes const& iv, std::uint64_t bufferSize, std::uint64_t progressIntervalMs, crypto::IDecryptCallback* callback,
        long long userData) override
    {
        Bytes key;
        gen::Result const derived = passwordToKey(key, static_cast<std::int32_t>(this->keySize()), hash, password);
        // A failed derivation reports the derivation's own code first and KeyDerivationFailed
        // second, and no job is started.
        if (derived.isSet())
            return crypto::codes::failure(derived, crypto::codes::KeyDerivationFailed);
        // key is a local vector passed on by reference, so it lives only until this call returns.
        return decryptWithKey(in, out, key, iv, bufferSize, progressIntervalMs, callback, userData);
    }

    gen::Result2 decryptWithPassword(InStream* in, OutStream* out, char const* password, crypto::EHash hash,
        crypto::IDecryptCallback* callback, long long userData) override
    {
        return decryptWithPassword(
            in, out, password, hash, zeroIv(), kDefaultBufferSize, kDefaultProgressIntervalMs, callback, userData);
    }

    gen::Result2 decryptWithPassword(InStream* in, OutStream* out, char const* password,
        crypto::IDecryptCallback* callback, long long userData) override
    {
        return decryptWithPassword(in, out, password, Engine::kPasswordHash, zeroIv(), kDefaultBufferSize,
            kDefaultProgressIntervalMs, callback, userData);
    }

    gen::Result2 decryptWithKey(InStream* in, OutStream* out, Bytes const& key, Bytes const& iv,
        std::uint64_t bufferSize, std::uint64_t progressIntervalMs, crypto::IDecryptCallback* callback,
        long long userData) override
    {
        // Key and IV go to the job by address, so the caller's vectors must stay alive for the
        // whole call; the braced list follows the job's argument order.
        return runDecryptJob(
            m_engine, m_state, {in, out, &key, &iv, bufferSize, progressIntervalMs, callback, userData});
    }

    gen::Result2 decryptWithKey(InStream* in, OutStream* out, Bytes const& key, Bytes const& iv,
        crypto::IDecryptCallback* callback, long long userData) override
    {
        return decryptWithKey(in, out, key, iv, kDefaultBufferSize, kDefaultProgressIntervalMs, callback, userData);
    }

    gen::Result2 decryptWithKey(
        InStream* in, OutStream* out, Bytes const& key, crypto::IDecryptCallback* callback, long long userData) override
    {
        // zeroIv builds a fresh vector for this call, and the job's IV pointer refers to it until
        // decryptWithKey returns.
        return decryptWithKey(
            in, out, key, zeroIv(), kDefaultBufferSize, kDefaultProgressIntervalMs, callback, userData);
    }
};

} // namespace nimbral::cryptopp::internal
