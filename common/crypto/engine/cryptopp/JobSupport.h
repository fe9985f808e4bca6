#pragma once

#include "err/Result.h"
#include "io/Stream.h"

#include <cstdint>

// Pieces shared by the encryption and decryption loops.
namespace nimbral::cryptopp::internal {

// Length of the two job buffers for a requested buffer size and a block length (0 for a stream cipher): at least
// the 56-byte header and, for a block cipher, a whole number of blocks, so every chunk but the last is whole blocks
// and the cipher chain runs on across chunks. The default 32768 stays 32768 for every block length.
std::uint64_t chunkLength(std::uint64_t bufferSize, std::uint64_t blockLen);

// n raised to a whole number of blocks; n itself for a stream cipher.
std::uint64_t roundUpToBlock(std::uint64_t n, std::uint64_t blockLen);

// Reads until length bytes are in buf or the stream ends or fails; the count read is returned through got.
// A stream that ends early (or fails) gives {{5,60}, the stream's last error}.
gen::Result2 readExactly(io::internal::IIStream<char>& in, std::uint8_t* buf, std::int64_t length, std::int64_t& got);

// Writes length bytes; anything short of that is {{5,61}, the stream's last error}. Nothing is asked for length 0.
gen::Result2 writeAll(io::internal::IOStream<char>& out, std::uint8_t const* data, std::int64_t length);

// Wall-clock milliseconds for throttling progress reports; 0 when the clock cannot be read.
std::uint64_t wallClockMs();

// Throttles progress reports to at most one per interval; the first chunk of a job is never reported.
class ProgressThrottle
{
public:
    explicit ProgressThrottle(std::uint64_t intervalMs)
        : m_intervalMs(intervalMs)
    { }
    // True when a report is due now; remembers the time of the report.
    bool due();
    // True when due() may answer true a moment from now: the interval has passed, or has at most a millisecond to
    // go (always so for an interval of 0). Remembers nothing.
    bool mayBeDue() const;

private:
    std::uint64_t m_intervalMs;
    std::uint64_t m_lastMs = 0;
};

// percent of processed out of total, never above 100.
float percentOf(std::uint64_t processed, std::uint64_t total);

// The result of a job that an exception ended: the library's error type, or 6 for anything else, with the job's
// secondary code. Call only from within a catch block.
gen::Result2 resultOfCurrentException(gen::Result secondary);

} // namespace nimbral::cryptopp::internal
