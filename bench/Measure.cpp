/*
 * Times the benchmark's three kinds of work on a steady clock. runJob times one job through the
 * application's job driver, rawSeconds times the matching Crypto++ cipher on an in-memory buffer,
 * and copySeconds times a plain file copy. megabytesPerSecond turns any of these times into
 * decimal megabytes per second, and describe turns a failed job result into the same error message
 * the application builds.
 */
#include "Measure.h"

#include "crypto/SymAlgCatalogue.h"
#include "crypto/engine/instances/Instances.h"
#include "err/ErrMsg.h"
#include "io/UniqueFd.h"
#include "thisapp/JobDriver.h"

#include <cryptopp/cryptlib.h>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace qvbench {

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change to the wall clock during a run cannot distort the figure.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr std::size_t kChunk = 32768;
// The raw input cycles through a buffer larger than the caches, so it comes from memory as a file's pages do.
constexpr std::size_t kRawBuffer = 16u << 20;
constexpr std::size_t kCopyBlock = 1u << 20;

// A short write is continued from where it stopped; a zero or negative return ends the loop as a
// failure.
bool writeAll(int fd, char const* data, std::size_t length)
{
    while (length > 0) {
        ssize_t const count = ::write(fd, data, length);
        if (count <= 0)
            return false;
        data += count;
        length -= static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace

// The start time is taken before the engine lookup, so the lookup, the driver's checks and its
// output handling all count toward the time.
Timed runJob(thisapp::SEncryptData const& data, thisapp::IJobOutputCallback* output)
{
    Timed timed;
    Clock::time_point const start = Clock::now();
    if (data.encrypt)
        timed.result = thisapp::startEncrypt(data, thisapp::getEncryptor(data.alg), nullptr, output);
    else
        timed.result = thisapp::startDecrypt(data, thisapp::getDecryptor(data.alg), nullptr, output);
    timed.seconds = secondsSince(start);
    return timed;
}

// Keying falls inside the timed span; building the buffers does not. The key and IV take the
// catalogue's sizes for the algorithm.
double rawSeconds(nimbral::crypto::ESymAlg alg, bool encrypt, std::uint64_t totalBytes)
{
    using namespace nimbral::cryptopp::internal;
    nimbral::crypto::SSymAlgRow const* row = nimbral::crypto::findSymAlgRow(alg);
    std::unique_ptr<CryptoPP::SymmetricCipher> cipher(
        encrypt ? findEncryptorRow(alg)->createCipher() : findDecryptorRow(alg)->createCipher());
    std::vector<std::uint8_t> const key(static_cast<std::size_t>(row->keySize), 0x5a);
    std::vector<std::uint8_t> const iv(static_cast<std::size_t>(row->ivSize), 0xa5);
    std::vector<std::uint8_t> in(kRawBuffer);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
    std::vector<std::uint8_t> out(kChunk);

    Clock::time_point const start = Clock::now();
    cipher->SetKeyWithIV(key.data(), key.size(), iv.data(), iv.size());
    std::uint64_t done = 0;
    std::size_t offset = 0;
    while (done < totalBytes) {
        // The last chunk is shorter when needed: 100000 bytes run as three chunks of 32768 and one
        // of 1696.
        std::size_t const length = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, totalBytes - done));
        cipher->ProcessData(out.data(), in.data() + offset, length);
        done += length;
        // 16 MiB is exactly 512 chunks, so the offset wraps back to 0 after the 512th chunk and no
        // chunk ever reads past the end of the buffer.
        offset = (offset + kChunk) % kRawBuffer;
    }
    return secondsSince(start);
}

// Opening both files counts toward the time; the output is created with mode 0600, or truncated if
// it already exists.
double copySeconds(std::string const& from, std::string const& to)
{
    std::vector<char> block(kCopyBlock);
    Clock::time_point const start = Clock::now();
    nimbral::io::CUniqueFd const in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    nimbral::io::CUniqueFd const out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!in || !out)
        return -1.0;
    for (;;) {
        ssize_t const count = ::read(in.get(), block.data(), block.size());
        if (count < 0)
            return -1.0;
        if (count == 0)
            break;
        if (!writeAll(out.get(), block.data(), static_cast<std::size_t>(count)))
            return -1.0;
    }
    return secondsSince(start);
}

double megabytesPerSecond(std::uint64_t bytes, double seconds)
{
    // Uses decimal megabytes: 33554432 bytes in 0.5 s gives 67.1. A time that is not positive
    // gives 0.
    return seconds > 0.0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0;
}

std::string describe(nimbral::gen::Result2 const& result, bool encrypt, bool passwordMode)
{
    std::string text;
    // Whether a password or a key was given selects how the message refers to the secret.
    thisapp::CErrMsg(passwordMode ? thisapp::CErrMsg::ESecret::Password : thisapp::CErrMsg::ESecret::Key)
        .buildMessage(encrypt ? "Failed to encrypt file." : "Failed to decrypt file.", result.primary, result.secondary,
            {}, text);
    return text;
}

} // namespace qvbench
