#include "crypto/engine/cryptopp/EncryptJob.h"

#include "crypto/EncryptedDataHeader.h"
#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/cryptopp/JobFrame.h"

#include <algorithm>

namespace nimbral::cryptopp::internal {

namespace codes = crypto::codes;

namespace {

constexpr std::int64_t kHeaderSize = static_cast<std::int64_t>(kEncryptedDataHeaderSize);

class EncryptLoop : private JobLoopBase<crypto::ISymmetricEncryptorEngine, EncryptRequest>
{
public:
    EncryptLoop(crypto::ISymmetricEncryptorEngine& engine, JobState& state, EncryptRequest const& request)
        : JobLoopBase(engine, state, request)
    { }

    // Runs the job up to its last write; sets stopped when a stop request ended it.
    gen::Result2 run(bool& stopped)
    {
        std::int64_t const plainSize = m_request.in->size();
        if (plainSize <= 0)
            return {};

        gen::Result2 r = setKeyWithIv();
        if (r.isSet())
            return r;

        std::uint64_t const bufferLen = chunkLength(m_request.bufferSize, m_blockLen);
        m_plain.assign(bufferLen, 0);
        m_cipher.assign(bufferLen, 0);
        std::int64_t const capacity = static_cast<std::int64_t>(bufferLen);

        SEncryptedDataHeader header;
        r = buildEncryptedDataHeader(header, static_cast<std::uint32_t>(m_engine.symAlg()),
            static_cast<std::uint64_t>(plainSize), m_request.randomHeader);
        if (r.isSet())
            return r;

        if (stopRequested(stopped))
            return {};

        // The first chunk carries the header and as much plaintext as fits behind it.
        encodeEncryptedDataHeader(header, m_plain.data());
        std::int64_t consumed = std::min(capacity - kHeaderSize, plainSize);
        r = encryptChunk(kHeaderSize, consumed);
        if (r.isSet())
            return r;

        ProgressThrottle throttle(m_request.progressIntervalMs);
        while (consumed < plainSize) {
            if (stopRequested(stopped))
                return {};
            std::int64_t const length = std::min(capacity, plainSize - consumed);
            r = encryptChunk(0, length);
            if (r.isSet())
                return r;
            consumed += length;
            reportProgress(throttle, consumed, plainSize);
        }
        return {};
    }

private:
    // Reads length plaintext bytes behind offset bytes already in the plain buffer, zero-fills the chunk to whole
    // blocks, enciphers and writes it.
    gen::Result2 encryptChunk(std::int64_t offset, std::int64_t length)
    {
        std::int64_t got = 0;
        gen::Result2 r = readExactly(*m_request.in, m_plain.data() + offset, length, got);
        if (r.isSet())
            return r;
        std::uint64_t const filled = static_cast<std::uint64_t>(offset + length);
        std::uint64_t const chunk = roundUpToBlock(filled, m_blockLen);
        std::fill(m_plain.begin() + filled, m_plain.begin() + chunk, 0);

        r = m_engine.process(m_plain.data(), static_cast<std::int64_t>(chunk), m_cipher.data(),
            static_cast<std::int64_t>(m_cipher.size()), nullptr);
        if (r.isSet())
            return r;
        return writeAll(*m_request.out, m_cipher.data(), static_cast<std::int64_t>(chunk));
    }

    void reportProgress(ProgressThrottle& throttle, std::int64_t consumed, std::int64_t plainSize)
    {
        reportJobProgress(
            m_request, m_state, throttle, &crypto::IEncryptCallback::onEncryptProgressChanged, consumed, plainSize);
    }

    std::vector<std::uint8_t> m_plain;
    std::vector<std::uint8_t> m_cipher;
};

} // namespace

gen::Result2 runEncryptJob(crypto::ISymmetricEncryptorEngine& engine, JobState& state, EncryptRequest const& request)
{
    return runJobFrame<EncryptLoop>(engine, state, request, codes::EncryptionException,
        &crypto::IEncryptCallback::onEncryptStarted, &crypto::IEncryptCallback::onEncryptFinished);
}

} // namespace nimbral::cryptopp::internal
