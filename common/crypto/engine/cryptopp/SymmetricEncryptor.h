#pragma once

#include "crypto/PasswordKey.h"
#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/SymmetricEncryptor.h"
#include "crypto/engine/cryptopp/EncryptJob.h"
#include "crypto/engine/cryptopp/JobState.h"

namespace nimbral::cryptopp::internal {

// The encryptor of one algorithm: the password and defaulting entries around the one encryption loop, over an
// engine (CSymmetricEncryptorEngine) that fixes the cipher, the identifier and the lengths.
template <class Engine>
class CSymmetricEncryptor : public crypto::ISymmetricEncryptor
{
public:
    static constexpr std::uint64_t kDefaultBufferSize = 32768;
    static constexpr std::uint64_t kDefaultProgressIntervalMs = 400;

    CSymmetricEncryptor() = default;
    CSymmetricEncryptor(CSymmetricEncryptor const&) = delete;
    CSymmetricEncryptor& operator=(CSymmetricEncryptor const&) = delete;
    // The owner must not release the object while a job runs on it.
    ~CSymmetricEncryptor() override { m_engine.reset(); }

    crypto::ECryptoLib cryptoLib() const override { return crypto::ECryptoLib::CryptoPP; }
    crypto::ESymAlg symAlg() const override { return Engine::kAlg; }
    std::uint64_t keySize() const override { return Engine::kKeyLen; }
    std::uint64_t ivSize() const override { return Engine::kIvLen; }
    bool isBusy() const override { return m_state.isBusy(); }
    bool isStopped() const override { return m_state.isStopped(); }
    float progress() const override { return m_state.progress(); }

    gen::Result2 encryptWithPassword(InStream* in, OutStream* out, char const* password, crypto::EHash hash,
        Bytes const& iv, std::uint64_t bufferSize, std::uint64_t progressIntervalMs, bool randomHeader,
        crypto::IEncryptCallback* callback, long long userData) override
    {
        Bytes key;
        gen::Result const derived = passwordToKey(key, static_cast<std::int32_t>(keySize()), hash, password);
        if (derived.isSet())
            return crypto::codes::failure(derived, crypto::codes::KeyDerivationFailed);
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
        return encryptWithPassword(in, out, password, Engine::kPasswordHash, zeroIv(), kDefaultBufferSize,
            kDefaultProgressIntervalMs, randomHeader, callback, userData);
    }

    gen::Result2 encryptWithKey(InStream* in, OutStream* out, Bytes const& key, Bytes const& iv,
        std::uint64_t bufferSize, std::uint64_t progressIntervalMs, bool randomHeader,
        crypto::IEncryptCallback* callback, long long userData) override
    {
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
        return encryptWithKey(
            in, out, key, zeroIv(), kDefaultBufferSize, kDefaultProgressIntervalMs, randomHeader, callback, userData);
    }

    void stop() override { m_state.stop(); }

private:
    static Bytes zeroIv() { return Bytes(Engine::kIvLen, 0); }

    Engine m_engine;
    JobState m_state;
};

} // namespace nimbral::cryptopp::internal
