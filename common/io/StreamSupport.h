#pragma once

#include "err/Result.h"
#include "io/IoCodes.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

#include <algorithm>
#include <optional>

// The argument rules every stream applies before it touches its data, and the read of the caller-owned texts.
namespace nimbral::io::internal {

using LastError = sync::internal::SafeData<sync::Locker, gen::Result>;

// Starts a read: clears the last error, answers true (nothing read) for a request of no characters and false with
// {5,5} for a null buffer. Empty when the stream has to read.
template <class C>
std::optional<bool> answerTrivialRead(LastError& lastError, C const* buf, long len, long& outLen)
{
    lastError.set({});
    if (len <= 0) {
        outLen = 0;
        return true;
    }
    if (buf == nullptr) {
        lastError.set(codes::InvalidArgument);
        return false;
    }
    return std::nullopt;
}

// Starts a write: clears the last error; false (nothing to write) for no characters and, with {5,5}, for null data.
template <class C>
bool mayWrite(LastError& lastError, C const* data, long len)
{
    lastError.set({});
    if (len <= 0)
        return false;
    if (data == nullptr) {
        lastError.set(codes::InvalidArgument);
        return false;
    }
    return true;
}

// The state of a stream over a caller's text (Opt has text, length and position).
template <class Opt>
bool isTextBegin(Opt const& o)
{
    return o.text != nullptr && o.length != 0 && o.position == 0;
}

template <class Opt>
bool isTextEnd(Opt const& o)
{
    return o.text == nullptr || o.length == 0 || o.position >= o.length;
}

// Reads from a caller's text under the options' lock. take(o, n) delivers up to n characters from o.position on,
// moves the position and sets outLen; it returns whether all n were delivered.
template <class C, class Opt, class Take>
bool readText(sync::internal::SafeData<sync::Locker, Opt>& options, LastError& lastError, C* buf, long len,
    long& outLen, Take take)
{
    if (std::optional<bool> answer = answerTrivialRead(lastError, buf, len, outLen))
        return *answer;
    return options.with([&](Opt& o) {
        if (o.text == nullptr || o.length == 0)
            return false;
        if (o.position >= o.length) {
            outLen = 0;
            return false;
        }
        return take(o, std::min(len, o.length - o.position));
    });
}

} // namespace nimbral::io::internal
