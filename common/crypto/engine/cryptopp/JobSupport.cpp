/*
 * Helpers the encryption and decryption loops share: buffer sizing, whole reads and writes through
 * the program's streams, a millisecond clock behind the progress throttle, percentages, and the
 * result of a job that an exception ended.
 */
#include "crypto/engine/cryptopp/JobSupport.h"

#include "crypto/engine/EngineCodes.h"

#include <cryptopp/cryptlib.h>

#include <algorithm>
#include <sys/time.h>

namespace nimbral::cryptopp::internal {

namespace codes = crypto::codes;

namespace {

constexpr std::uint64_t kHeaderSize = 56;

} // namespace

// Example: 100 with 16-byte blocks rounds down to 96, which is above the 64 floor, plus one block
// gives 112. A size of 56 against 64-byte blocks gives max(64, 128) + 64 = 192.
std::uint64_t chunkLength(std::uint64_t bufferSize, std::uint64_t blockLen)
{
    std::uint64_t const wanted = std::max(bufferSize, kHeaderSize);
    if (blockLen == 0)
        return wanted;
    // Sizes of 2^63 and more count as not above the block, as no caller can mean them.
    if (static_cast<std::int64_t>(wanted) <= static_cast<std::int64_t>(blockLen))
        return std::max<std::uint64_t>(64, 2 * blockLen) + blockLen;
    if (wanted % blockLen == 0)
        return wanted;
    return std::max(wanted / blockLen * blockLen, std::max<std::uint64_t>(64, blockLen)) + blockLen;
}

std::uint64_t roundUpToBlock(std::uint64_t n, std::uint64_t blockLen)
{
    if (blockLen == 0 || n % blockLen == 0)
        return n;
    // Example: 100 with a block of 16 gives (6 + 1) * 16 = 112.
    return (n / blockLen + 1) * blockLen;
}

gen::Result2 readExactly(io::internal::IIStream<char>& in, std::uint8_t* buf, std::int64_t length, std::int64_t& got)
{
    got = 0;
    while (got < length) {
        long count = 0;
        // A count of 0 is the end of the stream and fails too, so the loop cannot spin; got keeps
        // what was already read.
        if (!in.read(reinterpret_cast<char*>(buf + got), length - got, count) || count <= 0)
            return codes::failure(codes::ReadFailed, in.lastError());
        got += count;
    }
    return {};
}

gen::Result2 writeAll(io::internal::IOStream<char>& out, std::uint8_t const* data, std::int64_t length)
{
    if (length <= 0)
        return {};
    if (out.write(reinterpret_cast<char const*>(data), length) != length)
        return codes::failure(codes::WriteFailed, out.lastError());
    return {};
}

std::uint64_t wallClockMs()
{
    timeval now{};
    if (gettimeofday(&now, nullptr) != 0)
        return 0;
    return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_usec) / 1000;
}

bool ProgressThrottle::due()
{
    std::uint64_t const now = wallClockMs();
    // Strict: with an interval of 400 and the last report at 1000, 1400 is not due and 1401 is,
    // while mayBeDue already says yes at 1400.
    if (now <= m_lastMs + m_intervalMs)
        return false;
    m_lastMs = now;
    return true;
}

bool ProgressThrottle::mayBeDue() const
{
    return wallClockMs() >= m_lastMs + m_intervalMs;
}

float percentOf(std::uint64_t processed, std::uint64_t total)
{
    // A zero total counts as done, so nothing divides by zero.
    if (total == 0 || processed >= total)
        return 100.0f;
    return std::min(100.0f, static_cast<float>(processed) * 100.0f / static_cast<float>(total));
}

gen::Result2 resultOfCurrentException(gen::Result secondary)
{
    try {
        // Rethrows the exception being handled; with none, std::terminate is called.
        throw;
    } catch (CryptoPP::Exception const& e) {
        return {{codes::kLibraryExceptionCategory, static_cast<std::int32_t>(e.GetErrorType())}, secondary};
    } catch (...) {
        return {{codes::kLibraryExceptionCategory, codes::kOtherErrorType}, secondary};
    }
}

} // namespace nimbral::cryptopp::internal
