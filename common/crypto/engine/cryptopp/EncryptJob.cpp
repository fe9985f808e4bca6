/*
 * Runs one encryption job. The engine is keyed and the encrypted-data header is built. The
 * plaintext then goes through the job pipeline in chunks, with the header placed ahead of the
 * plaintext in the first chunk so both are enciphered as one stream. EncryptLoop supplies only the
 * loop; runJobFrame wraps it with the start and finish callbacks and EncryptionException. A stop
 * request is honoured before the first chunk and before each later one.
 */
#include "crypto/engine/cryptopp/EncryptJob.h"

#include "crypto/EncryptedDataHeader.h"
#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/cryptopp/JobFrame.h"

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
        // Empty or negative-sized input returns success without keying the engine, building a
        // header or writing anything.
        if (plainSize <= 0)
            return {};

        gen::Result2 r = setKeyWithIv();
        if (r.isSet())
            return r;

        SEncryptedDataHeader header;
        // The header records the engine's algorithm identifier and the plaintext size;
        // randomHeader is passed straight to the builder.
        r = buildEncryptedDataHeader(header, static_cast<std::uint32_t>(m_engine.symAlg()),
            static_cast<std::uint64_t>(plainSize), m_request.randomHeader);
        if (r.isSet())
            return r;

        // A stop request is checked only after keying and header building succeed, and before the
        // pipeline starts, so nothing has been read or written yet.
        if (m_state.isStopped())
            return endStopped(stopped);

        // The first chunk carries the header and as much plaintext as fits behind it.
        r = m_pipeline.start(
            chunkLength(m_request.bufferSize, m_blockLen), plainSize, kHeaderSize, jobLength(kHeaderSize, plainSize));
        if (r.isSet())
            return r;
        JobPipeline::Chunk chunk;
        r = m_pipeline.next(chunk);
        if (r.isSet())
            return r;
        // The pipeline was started with kHeaderSize as the input offset, so the header fills the
        // space left ahead of the first plaintext bytes.
        encodeEncryptedDataHeader(header, chunk.input);
        r = encryptChunk(chunk);
        if (r.isSet())
            return r;
        std::int64_t consumed = chunk.length;

        ProgressThrottle throttle(m_request.progressIntervalMs);
        // The loop ends when the bytes counted from each chunk reach plainSize.
        while (consumed < plainSize) {
            if (m_state.isStopped())
                return endStopped(stopped);
            r = m_pipeline.next(chunk);
            if (r.isSet())
                return r;
            r = encryptChunk(chunk);
            if (r.isSet())
                return r;
            consumed += chunk.length;
            // Progress is reported after each chunk against plainSize, at most once per
            // progressIntervalMs.
            r = reportJobProgress(m_request, m_state, m_pipeline, throttle,
                &crypto::IEncryptCallback::onEncryptProgressChanged, consumed, plainSize);
            if (r.isSet())
                return r;
        }
        return m_pipeline.finish();
    }

private:
    // Enciphers the chunk, zero-filled to whole blocks, and hands it to the writer.
    gen::Result2 encryptChunk(JobPipeline::Chunk const& chunk)
    {
        std::int64_t length = 0;
        gen::Result2 const r = process(chunk, length);
        // Writes from offset 0 the length the engine produced, which is the chunk zero-filled to
        // whole blocks.
        return r.isSet() ? r : m_pipeline.write(0, length);
    }
};

} // namespace

gen::Result2 runEncryptJob(crypto::ISymmetricEncryptorEngine& engine, JobState& state, EncryptRequest const& request)
{
    return runJobFrame<EncryptLoop>(engine, state, request, codes::EncryptionException,
        &crypto::IEncryptCallback::onEncryptStarted, &crypto::IEncryptCallback::onEncryptFinished);
}

} // namespace nimbral::cryptopp::internal
