/*
 * Gives one algorithm its encryptor. The password entries derive a key and pass it to the key
 * entries, the shorter entries fill in defaults, and every path ends in runEncryptJob over the
 * object's engine and job state. The defaults are an IV of ivSize zero bytes, a buffer of 32768, a
 * report interval of 400 ms and, where no hash is given, the engine's kPasswordHash; randomHeader
 * always comes from the caller.
 */
#pragma once

#include "crypto/PasswordKey.h"
#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/SymmetricEncryptor.h"
#include "crypto/engine/cryptopp/EncryptJob.h"
#include "crypto/engine/cryptopp/SymmetricObject.h"

namespace nimbral::cryptopp::internal {

// The encryptor of one algorithm: the password and defaulting entries around the one encryption loop, over an
// engine (CSymmetricEncryptorEngine) that fixes the cipher, the identifier and the lengths.
template <class Engine>
class CSymmetricEncryptor : public CSymmetricObject<crypto::ISymmetricEncryptor, Engine>
{
    using Base = CSymmetricObject<crypto::ISymmetricEncryptor, Engine>;
    using Base::m_engine;
    using Base::m_state;
    using Base::zeroIv;

public:
    using Base::kDefaultBufferSize;
    using Base::kDefaultProgressIntervalMs;
    using typename Base::Bytes;
    using typename Base::InStream;
    using typename Base::OutStream;

    gen::Result2 encryptWithPassword(InStream* in, OutStream* out, char const* password, crypto::EHash hash,
        Bytes const& iv, std::uint64_t bufferSize, std::uint64_t progressIntervalMs, bool randomHeader,
        crypto::IEncryptCallback* callback, long long userData) override
    {
        Bytes key;
        gen::Result const derived = passwordToKey(key, static_cast<std::int32_t>(this->keySize()), hash, password);
        // A failed derivation reports the derivation's own code first and KeyDerivationFailed
        // second, and no job is started.
        if (derived.isSet())
            return crypto::codes::failure(derived, crypto::codes::KeyDerivationFailed);
        // key is a local vector passed on by reference, so it lives only until this call returns.
        return encryptWithKey(in, out, key, iv, bufferSize, progressIntervalMs, randomHeader, callback, userData);
    }

    gen::Result2 encryptWithPassword(InStream* in, OutStream* out, char const* password, crypto::EHash hash,
        bool randomHeader, crypto::IEncryptCallback* callback, long long userData) override
    {
        return encryptWithPassword(in, out, password, hash, zeroIv(), kDefaultBufferSize, kDefaultProgressIntervalMs,
            randomHeader, callback, userData);
    }

    gen::Result2 encryptWithPassword(InStream* in, OutStream* out, char const* password, bool randomHeader,
        crypto::IEncryptCallback* callback, long long userData) override
    {
        // The hash comes from the key and IV lengths alone, so this entry derives the same key
        // from one password every time for the algorithm.
        return encryptWithPassword(in, out, password, Engine::kPasswordHash, zeroIv(), kDefaultBufferSize,
            kDefaultProgressIntervalMs, randomHeader, callback, userData);
    }

    gen::Result2 encryptWithKey(InStream* in, OutStream* out, Bytes const& key, Bytes const& iv,
        std::uint64_t bufferSize, std::uint64_t progressIntervalMs, bool randomHeader,
        crypto::IEncryptCallback* callback, long long userData) override
    {
        // Key and IV go to the job by address, so the caller's vectors must stay alive for the
        // whole call; randomHeader passes through unchanged from every shorter entry.
        return runEncryptJob(
            m_engine, m_state, {in, out, &key, &iv, bufferSize, progressIntervalMs, randomHeader, callback, userData});
    }

    gen::Result2 encryptWithKey(InStream* in, OutStream* out, Bytes const& key, Bytes const& iv, bool randomHeader,
        crypto::IEncryptCallback* callback, long long userData) override
    {
        return encryptWithKey(
            in, out, key, iv, kDefaultBufferSize, kDefaultProgressIntervalMs, randomHeader, callback, userData);
    }

    gen::Result2 encryptWithKey(InStream* in, OutStream* out, Bytes const& key, bool randomHeader,
        crypto::IEncryptCallback* callback, long long userData) override
    {
        // zeroIv builds a fresh vector for this call, and the job's IV pointer refers to it until
        // encryptWithKey returns.
        return encryptWithKey(
            in, out, key, zeroIv(), kDefaultBufferSize, kDefaultProgressIntervalMs, randomHeader, callback, userData);
    }
};

} // namespace nimbral::cryptopp::internal
