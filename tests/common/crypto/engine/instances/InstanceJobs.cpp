/*
 * Test helpers that run whole encrypt and decrypt jobs through the job driver on real files, and
 * compute what those files should contain. encryptFile and decryptFile fill one job record with
 * jobRecord, fetch the engine for the record's algorithm and pass both to runJob. runJob starts
 * the job with a recording callback and copies the result and the callback's counts into a
 * JobOutcome. expectedPlainStream and expectedFileSize give the deciphered stream and the file
 * length that tests compare against, while TempDir, the file helpers and the pattern generators
 * supply the inputs. A global test environment points HOME at a temporary folder for the whole
 * run.
 */
#include "InstanceJobs.h"

#include "../RecordingCallback.h"

#include "crypto/EncryptedDataHeader.h"
#include "thisapp/JobDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <sys/stat.h>

#include <filesystem>

namespace qvtest {

using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp rewrites the six X characters in place,
    // which is why pattern.data() is passed and pattern afterwards holds the created path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qv-instances-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // remove_all gets an error_code so that a failed removal never throws out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, and the iterators then yield an empty
    // vector, which tests read as no output.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    // trunc makes every write replace the whole file, so a shorter write leaves no stale tail from
    // an earlier case.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

std::string JobOutcome::codes() const
{
    return nimbral::gen::toString(result.primary, result.secondary);
}

namespace {

thisapp::SEncryptData jobRecord(
    ESymAlg alg, const std::string& input, const std::string& output, const Secret& secret, bool encrypt)
{
    thisapp::SEncryptData data;
    data.encrypt = encrypt;
    data.inputPath = input;
    data.outputPath = output;
    // Every job uses the Crypto++ backend; only the symmetric algorithm varies between cases.
    data.alg = {ECryptoLib::CryptoPP, alg};
    data.passwordMode = secret.passwordMode;
    data.password = secret.password;
    data.key = secret.key;
    data.iv = secret.iv;
    // The cases write the same output names again and again.
    data.rewriteOutput = true;
    return data;
}

template <class Engine, class Start>
JobOutcome runJob(const std::shared_ptr<Engine>& engine, Start&& start)
{
    JobOutcome outcome;
    // A null engine is recorded but not refused: start still receives it, so the outcome reports
    // whatever the driver does with it.
    outcome.engineCreated = engine != nullptr;
    RecordingCallback callback;
    // The callback lives only for this call, so its counters are copied out as soon as start
    // returns.
    outcome.result = start(engine, &callback);
    outcome.started = callback.started;
    outcome.finished = callback.finished;
    return outcome;
}

} // namespace

JobOutcome encryptFile(
    ESymAlg alg, const std::string& input, const std::string& output, const Secret& secret, bool randomHeader)
{
    thisapp::SEncryptData data = jobRecord(alg, input, output, secret, true);
    data.randomHeader = randomHeader;
    return runJob(thisapp::getEncryptor(data.alg),
        [&](auto engine, RecordingCallback* callback) { return thisapp::startEncrypt(data, engine, callback); });
}

JobOutcome decryptFile(ESymAlg alg, const std::string& input, const std::string& output, const Secret& secret)
{
    const thisapp::SEncryptData data = jobRecord(alg, input, output, secret, false);
    return runJob(thisapp::getDecryptor(data.alg),
        [&](auto engine, RecordingCallback* callback) { return thisapp::startDecrypt(data, engine, callback); });
}

Bytes expectedPlainStream(ESymAlg alg, const Bytes& data, std::size_t blockSize)
{
    nimbral::cryptopp::internal::SEncryptedDataHeader header;
    const auto built = nimbral::cryptopp::internal::buildEncryptedDataHeader(
        header, static_cast<std::uint32_t>(alg), data.size(), false);
    // A set result means the header could not be built, and without it there is no expectation to
    // compare, so the helper throws.
    if (built.isSet())
        throw std::runtime_error("header check value failed");
    Bytes stream(nimbral::cryptopp::internal::kEncryptedDataHeaderSize);
    nimbral::cryptopp::internal::encodeEncryptedDataHeader(header, stream.data());
    stream.insert(stream.end(), data.begin(), data.end());
    // Zero fill up to the next block multiple, e.g. a 70-byte stream with blockSize 16 grows to
    // 80; blockSize 0 adds nothing.
    if (blockSize != 0 && stream.size() % blockSize != 0)
        stream.resize((stream.size() / blockSize + 1) * blockSize, 0);
    return stream;
}

std::size_t expectedFileSize(const InstanceCase& c, std::size_t dataSize)
{
    if (dataSize == 0)
        return 0;
    // Example: 100 data bytes under a 16-byte block cipher give 156, rounded up to 160, while a
    // stream case keeps 156. An empty plaintext gives an empty file with nothing else in it.
    const std::size_t plain = 56 + dataSize;
    if (c.isStream())
        return plain;
    return (plain + c.blockSize - 1) / c.blockSize * c.blockSize;
}

Bytes patternBytes(std::size_t n, unsigned seed)
{
    // The fixed seed makes the bytes repeatable, so a failing case sees the same data when rerun;
    // only the low byte of each draw is kept.
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

Bytes xorBytes(const Bytes& a, const Bytes& b)
{
    // Only the common prefix is combined, and the longer input's tail is dropped.
    Bytes out(std::min(a.size(), b.size()));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = a[i] ^ b[i];
    return out;
}

} // namespace qvtest

namespace {

// The job driver logs through the program's logger; whatever it might write stays out of the real home folder.
class TemporaryHome : public testing::Environment
{
public:
    // HOME is set before the folder is created; the previous value is kept so that TearDown can
    // restore it, or unset HOME if there was none.
    void SetUp() override
    {
        m_home = std::make_unique<qvtest::TempDir>();
        const char* previous = std::getenv("HOME");
        m_previous = previous ? std::optional<std::string>(previous) : std::nullopt;
        ::setenv("HOME", m_home->file("home").c_str(), 1);
        std::filesystem::create_directory(m_home->file("home"));
    }
    void TearDown() override
    {
        if (m_previous)
            ::setenv("HOME", m_previous->c_str(), 1);
        else
            ::unsetenv("HOME");
        // The folder is removed only after HOME has been restored, taking with it anything written
        // there.
        m_home.reset();
    }

private:
    std::unique_ptr<qvtest::TempDir> m_home;
    std::optional<std::string> m_previous;
};

// The namespace-scope initializer registers the environment before the tests run, and GoogleTest
// takes ownership of the pointer.
[[maybe_unused]] testing::Environment* const kTemporaryHome = testing::AddGlobalTestEnvironment(new TemporaryHome);

} // namespace
