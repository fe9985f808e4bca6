#include "crypto/engine/cryptopp/DecryptJob.h"

#include "crypto/EncryptedDataHeader.h"
#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/cryptopp/JobFrame.h"

#include <algorithm>

namespace nimbral::cryptopp::internal {

namespace codes = crypto::codes;

namespace {

constexpr std::int64_t kHeaderSize = static_cast<std::int64_t>(kEncryptedDataHeaderSize);

class DecryptLoop : private JobLoopBase<crypto::ISymmetricDecryptorEngine, DecryptRequest>
{
public:
    DecryptLoop(crypto::ISymmetricDecryptorEngine& engine, JobState& state, DecryptRequest const& request)
        : JobLoopBase(engine, state, request)
    { }

    // Runs the job up to its last write; sets stopped when a stop request ended it.
    gen::Result2 run(bool& stopped)
    {
        std::int64_t const inputSize = m_request.in->size();
        if (inputSize <= 0)
            return {};
        if (inputSize < kHeaderSize)
            return codes::failure(codes::InputShorterThanHeader);

        if (m_state.isStopped())
            return endStopped(stopped);

        gen::Result2 r = setKeyWithIv();
        if (r.isSet())
            return r;

        // The first chunk carries the header; nothing is written, nor read beyond it, before it has been checked.
        std::uint64_t const bufferLen = chunkLength(m_request.bufferSize, m_blockLen);
        auto const firstRead = static_cast<std::int64_t>(std::min(bufferLen, static_cast<std::uint64_t>(inputSize)));
        r = m_pipeline.start(bufferLen, firstRead, 0, jobLength(0, inputSize));
        if (r.isSet())
            return r;
        JobPipeline::Chunk chunk;
        r = m_pipeline.next(chunk);
        if (r.isSet()) {
            // An input that shrank below the header since it was measured cannot hold a header at all.
            bool const endedEarly = r.secondary.isOk();
            return endedEarly && chunk.length < kHeaderSize ? codes::failure(codes::InputShorterThanHeader) : r;
        }
        std::int64_t consumed = chunk.length;
        std::int64_t deciphered = 0;
        r = process(chunk, deciphered);
        if (r.isSet())
            return r;

        SEncryptedDataHeader const header = decodeEncryptedDataHeader(chunk.output);
        r = checkEncryptedDataHeader(
            header, static_cast<std::uint32_t>(m_engine.symAlg()), static_cast<std::uint64_t>(inputSize));
        if (r.isSet())
            return r;
        auto const plainSize = static_cast<std::int64_t>(header.dataSize);
        // A block cipher's last block must be whole: a file cut inside it would decipher to noise.
        auto const encryptedSize = static_cast<std::int64_t>(
            roundUpToBlock(static_cast<std::uint64_t>(kHeaderSize + plainSize), m_blockLen));
        if (encryptedSize > inputSize)
            return codes::failure(codes::InputShorterThanStoredSize);

        // Bytes beyond the encrypted data (appended to the file) are never read.
        m_pipeline.extendRead(encryptedSize);
        std::int64_t written = std::min(deciphered - kHeaderSize, plainSize);
        r = m_pipeline.write(kHeaderSize, written);
        if (r.isSet())
            return r;

        ProgressThrottle throttle(m_request.progressIntervalMs);
        while (written < plainSize) {
            if (m_state.isStopped())
                return endStopped(stopped);
            r = m_pipeline.next(chunk);
            if (r.isSet())
                return r;
            consumed += chunk.length;
            r = process(chunk, deciphered);
            if (r.isSet())
                return r;
            std::int64_t const count = std::min(deciphered, plainSize - written);
            r = m_pipeline.write(0, count);
            if (r.isSet())
                return r;
            written += count;
            r = reportJobProgress(m_request, m_state, m_pipeline, throttle,
                &crypto::IDecryptCallback::onDecryptProgressChanged, consumed, inputSize);
            if (r.isSet())
                return r;
        }
        return m_pipeline.finish();
    }
};

} // namespace

gen::Result2 runDecryptJob(crypto::ISymmetricDecryptorEngine& engine, JobState& state, DecryptRequest const& request)
{
    return runJobFrame<DecryptLoop>(engine, state, request, codes::DecryptionException,
        &crypto::IDecryptCallback::onDecryptStarted, &crypto::IDecryptCallback::onDecryptFinished);
}

} // namespace nimbral::cryptopp::internal
