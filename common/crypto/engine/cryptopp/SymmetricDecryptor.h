#pragma once

#include "crypto/PasswordKey.h"
#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/SymmetricDecryptor.h"
#include "crypto/engine/cryptopp/DecryptJob.h"
#include "crypto/engine/cryptopp/JobState.h"

namespace nimbral::cryptopp::internal {

// The decryptor of one algorithm: the password and defaulting entries around the one decryption loop, over an
// engine (CSymmetricDecryptorEngine) that fixes the cipher, the identifier and the lengths.
template <class Engine>
class CSymmetricDecryptor : public crypto::ISymmetricDecryptor
{
public:
    static constexpr std::uint64_t kDefaultBufferSize = 32768;
    static constexpr std::uint64_t kDefaultProgressIntervalMs = 400;

    CSymmetricDecryptor() = default;
    CSymmetricDecryptor(CSymmetricDecryptor const&) = delete;
    CSymmetricDecryptor& operator=(CSymmetricDecryptor const&) = delete;
    // The owner must not release the object while a job runs on it.
    ~CSymmetricDecryptor() override { m_engine.reset(); }

    crypto::ECryptoLib cryptoLib() const override { return crypto::ECryptoLib::CryptoPP; }
    crypto::ESymAlg symAlg() const override { return Engine::kAlg; }
    std::uint64_t keySize() const override { return Engine::kKeyLen; }
    std::uint64_t ivSize() const override { return Engine::kIvLen; }
    bool isBusy() const override { return m_state.isBusy(); }
    bool isStopped() const override { return m_state.isStopped(); }
    float progress() const override { return m_state.progress(); }

    gen::Result2 decryptWithPassword(InStream* in, OutStream* out, char const* password, crypto::EHash hash,
        Bytes const& iv, std::uint64_t bufferSize, std::uint64_t progressIntervalMs, crypto::IDecryptCallback* callback,
        long long userData) override
    {
        Bytes key;
        gen::Result const derived = passwordToKey(key, static_cast<std::int32_t>(keySize()), hash, password);
        if (derived.isSet())
            return crypto::codes::failure(derived, crypto::codes::KeyDerivationFailed);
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
        return decryptWithKey(
            in, out, key, zeroIv(), kDefaultBufferSize, kDefaultProgressIntervalMs, callback, userData);
    }

    void stop() override { m_state.stop(); }

private:
    static Bytes zeroIv() { return Bytes(Engine::kIvLen, 0); }

    Engine m_engine;
    JobState m_state;
};

} // namespace nimbral::cryptopp::internal
