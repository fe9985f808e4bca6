#pragma once

#include "crypto/AlgIds.h"
#include "crypto/engine/cryptopp/JobState.h"

#include <cstdint>
#include <vector>

namespace nimbral::cryptopp::internal {

// What the encryptor and the decryptor of one algorithm have alike: the identity and lengths fixed by the engine,
// the job state behind the busy, stop and progress queries, and the defaults of the shorter entry points.
template <class Interface, class Engine>
class CSymmetricObject : public Interface
{
public:
    static constexpr std::uint64_t kDefaultBufferSize = 32768;
    static constexpr std::uint64_t kDefaultProgressIntervalMs = 400;

    CSymmetricObject() = default;
    CSymmetricObject(CSymmetricObject const&) = delete;
    CSymmetricObject& operator=(CSymmetricObject const&) = delete;
    // The owner must not release the object while a job runs on it.
    ~CSymmetricObject() override { m_engine.reset(); }

    crypto::ECryptoLib cryptoLib() const override { return crypto::ECryptoLib::CryptoPP; }
    crypto::ESymAlg symAlg() const override { return Engine::kAlg; }
    std::uint64_t keySize() const override { return Engine::kKeyLen; }
    std::uint64_t ivSize() const override { return Engine::kIvLen; }
    bool isBusy() const override { return m_state.isBusy(); }
    bool isStopped() const override { return m_state.isStopped(); }
    float progress() const override { return m_state.progress(); }
    void stop() override { m_state.stop(); }

protected:
    static std::vector<std::uint8_t> zeroIv() { return std::vector<std::uint8_t>(Engine::kIvLen, 0); }

    Engine m_engine;
    JobState m_state;
};

} // namespace nimbral::cryptopp::internal
