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

        if (stopRequested(stopped))
            return {};

        gen::Result2 r = setKeyWithIv();
        if (r.isSet())
            return r;

        std::uint64_t const bufferLen = chunkLength(m_request.bufferSize, m_blockLen);
        m_cipher.assign(bufferLen, 0);
        m_plain.assign(bufferLen, 0);
        std::int64_t const capacity = static_cast<std::int64_t>(bufferLen);

        // The first chunk carries the header; nothing is written before it has been checked.
        std::int64_t consumed = std::min(capacity, inputSize);
        std::int64_t got = 0;
        r = readExactly(*m_request.in, m_cipher.data(), consumed, got);
        if (r.isSet()) {
            // An input that shrank below the header since it was measured cannot hold a header at all.
            bool const endedEarly = r.secondary.isOk();
            return endedEarly && got < kHeaderSize ? codes::failure(codes::InputShorterThanHeader) : r;
        }
        std::int64_t chunk = 0;
        r = decipher(consumed, chunk);
        if (r.isSet())
            return r;

        SEncryptedDataHeader const header = decodeEncryptedDataHeader(m_plain.data());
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

        std::int64_t written = std::min(chunk - kHeaderSize, plainSize);
        r = writeAll(*m_request.out, m_plain.data() + kHeaderSize, written);
        if (r.isSet())
            return r;

        // Bytes beyond the encrypted data (appended to the file) are never read.
        ProgressThrottle throttle(m_request.progressIntervalMs);
        while (written < plainSize) {
            if (stopRequested(stopped))
                return {};
            std::int64_t const length = std::min(capacity, encryptedSize - consumed);
            r = readExactly(*m_request.in, m_cipher.data(), length, got);
            if (r.isSet())
                return r;
            consumed += length;
            r = decipher(length, chunk);
            if (r.isSet())
                return r;
            std::int64_t const count = std::min(chunk, plainSize - written);
            r = writeAll(*m_request.out, m_plain.data(), count);
            if (r.isSet())
                return r;
            written += count;
            reportProgress(throttle, consumed, inputSize);
        }
        return {};
    }

private:
    // Deciphers length bytes of the cipher buffer, zero-filled to whole blocks; chunk receives the length deciphered.
    gen::Result2 decipher(std::int64_t length, std::int64_t& chunk)
    {
        chunk = static_cast<std::int64_t>(roundUpToBlock(static_cast<std::uint64_t>(length), m_blockLen));
        std::fill(m_cipher.begin() + length, m_cipher.begin() + chunk, 0);
        return m_engine.process(
            m_cipher.data(), chunk, m_plain.data(), static_cast<std::int64_t>(m_plain.size()), nullptr);
    }

    void reportProgress(ProgressThrottle& throttle, std::int64_t consumed, std::int64_t inputSize)
    {
        reportJobProgress(
            m_request, m_state, throttle, &crypto::IDecryptCallback::onDecryptProgressChanged, consumed, inputSize);
    }

    std::vector<std::uint8_t> m_cipher;
    std::vector<std::uint8_t> m_plain;
};

} // namespace

gen::Result2 runDecryptJob(crypto::ISymmetricDecryptorEngine& engine, JobState& state, DecryptRequest const& request)
{
    return runJobFrame<DecryptLoop>(engine, state, request, codes::DecryptionException,
        &crypto::IDecryptCallback::onDecryptStarted, &crypto::IDecryptCallback::onDecryptFinished);
}

} // namespace nimbral::cryptopp::internal
