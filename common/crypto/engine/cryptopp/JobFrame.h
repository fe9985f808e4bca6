#pragma once

#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/cryptopp/JobState.h"
#include "crypto/engine/cryptopp/JobSupport.h"
#include "err/Result.h"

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

    if (request.callback != nullptr) {
        try {
            (request.callback->*onFinished)(stopped, result, request.userData);
        } catch (...) {
            // The result is already decided; a throwing callback must not keep the object busy.
        }
    }
    state.end(stopped);
    return result;
}

// Reports done out of total through onChanged, at most once per throttle interval and never after a stop request.
template <typename Request, typename Changed>
void reportJobProgress(Request const& request, JobState const& state, ProgressThrottle& throttle, Changed onChanged,
    std::int64_t done, std::int64_t total)
{
    if (request.callback == nullptr || state.isStopped() || !throttle.due())
        return;
    auto const processed = static_cast<std::uint64_t>(done);
    (request.callback->*onChanged)(
        processed, percentOf(processed, static_cast<std::uint64_t>(total)), request.userData);
}

} // namespace nimbral::cryptopp::internal
