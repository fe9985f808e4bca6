#pragma once

#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/cryptopp/JobPipeline.h"
#include "crypto/engine/cryptopp/JobState.h"
#include "crypto/engine/cryptopp/JobSupport.h"
#include "err/Result.h"

#include <algorithm>
#include <cstdint>

// The frame both job directions run their loop in; each direction keeps its own loop and names its callbacks.
namespace nimbral::cryptopp::internal {

// Refuses a request the loop cannot run: a missing stream, a buffer too small, or a key or IV of the wrong length.
template <typename Engine, typename Request>
gen::Result2 checkJobRequest(Engine const& engine, Request const& request)
{
    namespace codes = crypto::codes;
    if (request.in == nullptr)
        return codes::failure(codes::NoInputStream);
    if (request.out == nullptr)
        return codes::failure(codes::NoOutputStream);
    if (request.bufferSize <= 7)
        return codes::failure(codes::BufferSizeTooSmall);
    if (request.key->size() != engine.keySize())
        return codes::failure(codes::WrongKeyLength);
    if (request.iv->size() != engine.ivSize())
        return codes::failure(codes::WrongIvLength);
    return {};
}

// What the loops of both directions hold and do alike: the engine, the job's state and request, the cipher's block
// length and the pipeline that reads ahead of the loop and writes behind it.
template <typename Engine, typename Request>
class JobLoopBase
{
protected:
    JobLoopBase(Engine& engine, JobState& state, Request const& request)
        : m_engine(engine)
        , m_state(state)
        , m_request(request)
        , m_blockLen(engine.blockSize())
        , m_pipeline(*request.in, *request.out)
    { }

    gen::Result2 setKeyWithIv()
    {
        return m_engine.setKeyWithIv(
            m_request.key->data(), m_request.key->size(), m_request.iv->data(), m_request.iv->size());
    }

    // Ends a job that a stop request ended: what was handed to the writer is written, so the output holds every
    // chunk enciphered so far. A write that fails then makes it a failed job rather than a stopped one.
    gen::Result2 endStopped(bool& stopped)
    {
        gen::Result2 const result = m_pipeline.finish();
        stopped = !result.isSet();
        return result;
    }

    // Zero-fills the chunk's input to whole blocks and enciphers it into the chunk's output; processed receives the
    // length enciphered.
    gen::Result2 process(JobPipeline::Chunk const& chunk, std::int64_t& processed)
    {
        std::uint64_t const filled = static_cast<std::uint64_t>(chunk.offset + chunk.length);
        std::uint64_t const rounded = roundUpToBlock(filled, m_blockLen);
        std::fill(chunk.input + filled, chunk.input + rounded, 0);
        processed = static_cast<std::int64_t>(rounded);
        return m_engine.process(chunk.input, processed, chunk.output, chunk.capacity, nullptr);
    }

    // The most bytes the job's chunks hold together: the input behind the first chunk's offset, filled to whole
    // blocks. Unsigned, so that it cannot wrap for an input near the largest file length.
    std::uint64_t jobLength(std::int64_t firstOffset, std::int64_t inputLength) const
    {
        return roundUpToBlock(
            static_cast<std::uint64_t>(firstOffset) + static_cast<std::uint64_t>(inputLength), m_blockLen);
    }

    Engine& m_engine;
    JobState& m_state;
    Request const& m_request;
    std::uint64_t const m_blockLen;
    JobPipeline m_pipeline;
};

// Checks the request, admits the job, reports its start, runs a Loop built from (engine, state, request), reports
// its end and frees the object. exceptionCode is the secondary code of a job that an exception ended.
template <typename Loop, typename Engine, typename Request, typename Started, typename Finished>
gen::Result2 runJobFrame(Engine& engine, JobState& state, Request const& request, gen::Result exceptionCode,
    Started onStarted, Finished onFinished)
{
    namespace codes = crypto::codes;
    gen::Result2 result = checkJobRequest(engine, request);
    if (result.isSet())
        return result;
    if (!state.tryBegin())
        return codes::failure(codes::Busy);

    bool stopped = false;
    try {
        if (request.callback != nullptr)
            (request.callback->*onStarted)(request.userData);
        Loop loop(engine, state, request);
        result = loop.run(stopped);
    } catch (...) {
        // Nothing the library or a callback throws may leave the job: it becomes the job's result.
        result = resultOfCurrentException(exceptionCode);
        stopped = false;
    }
    engine.reset();
    // A stop asked after the loop's last look is reported too, though the output is complete: whoever goes on with
    // the output (putting it in place, say) hears the stop the user asked for. A failure stays a failure.
    if (!result.isSet() && state.isStopped())
        stopped = true;

    if (request.callback != nullptr) {
        try {
            (request.callback->*onFinished)(stopped, result, request.userData);
        } catch (...) {
            // The result is already decided; a throwing callback must not keep the object busy.
        }
    }
    state.end();
    return result;
}

// Reports done out of total through onChanged, at most once per throttle interval and never after a stop request.
// A report comes only after every chunk handed to the pipeline is written, so that it tells bytes in the output and
// a stop it leads to leaves exactly those; the wait is short and comes at most once per interval.
template <typename Request, typename Changed>
gen::Result2 reportJobProgress(Request const& request, JobState const& state, JobPipeline& pipeline,
    ProgressThrottle& throttle, Changed onChanged, std::int64_t done, std::int64_t total)
{
    if (request.callback == nullptr || state.isStopped() || !throttle.mayBeDue())
        return {};
    gen::Result2 const written = pipeline.drain();
    if (written.isSet() || state.isStopped() || !throttle.due())
        return written;
    auto const processed = static_cast<std::uint64_t>(done);
    (request.callback->*onChanged)(
        processed, percentOf(processed, static_cast<std::uint64_t>(total)), request.userData);
    return {};
}

} // namespace nimbral::cryptopp::internal
