#include "InstanceJobs.h"

#include "../RecordingCallback.h"

#include "crypto/EncryptedDataHeader.h"
#include "crypto/engine/cryptopp/DecryptorFactory.h"
#include "crypto/engine/cryptopp/EncryptorFactory.h"
#include "io/IStreamFile.h"
#include "io/OStreamFile.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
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
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qv-instances-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& bytes)
{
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

template <class Job>
JobOutcome runJob(const std::string& input, const std::string& output, Job&& job)
{
    JobOutcome outcome;
    nimbral::io::IStreamFile in;
    nimbral::io::OStreamFile out;
    if (in.open(input.c_str()).isSet() || out.open(output.c_str(), true).isSet()) {
        outcome.result = {{5, 5}, {}};
        return outcome;
    }
    RecordingCallback callback;
    outcome.result = job(in, out, callback);
    outcome.started = callback.started;
    outcome.finished = callback.finished;
    return outcome;
}

} // namespace

JobOutcome encryptFile(
    ESymAlg alg, const std::string& input, const std::string& output, const Secret& secret, bool randomHeader)
{
    nimbral::crypto::ISymmetricEncryptor* raw = nullptr;
    nimbral::cryptopp::CEncryptorFactory().createEncryptor(ECryptoLib::CryptoPP, alg, &raw);
    std::unique_ptr<nimbral::crypto::ISymmetricEncryptor> encryptor(raw);
    if (!encryptor)
        return {};
    JobOutcome outcome = runJob(input, output, [&](auto& in, auto& out, RecordingCallback& callback) {
        return secret.passwordMode
            ? encryptor->encryptWithPassword(&in, &out, secret.password.c_str(), randomHeader, &callback, 0)
            : encryptor->encryptWithKey(&in, &out, secret.key, secret.iv, randomHeader, &callback, 0);
    });
    outcome.engineCreated = true;
    return outcome;
}

JobOutcome decryptFile(ESymAlg alg, const std::string& input, const std::string& output, const Secret& secret)
{
    nimbral::crypto::ISymmetricDecryptor* raw = nullptr;
    nimbral::cryptopp::CDecryptorFactory().createDecryptor(ECryptoLib::CryptoPP, alg, &raw);
    std::unique_ptr<nimbral::crypto::ISymmetricDecryptor> decryptor(raw);
    if (!decryptor)
        return {};
    JobOutcome outcome = runJob(input, output, [&](auto& in, auto& out, RecordingCallback& callback) {
        return secret.passwordMode ? decryptor->decryptWithPassword(&in, &out, secret.password.c_str(), &callback, 0)
                                   : decryptor->decryptWithKey(&in, &out, secret.key, secret.iv, &callback, 0);
    });
    outcome.engineCreated = true;
    return outcome;
}

Bytes expectedPlainStream(ESymAlg alg, const Bytes& data, std::size_t blockSize)
{
    nimbral::cryptopp::internal::SEncryptedDataHeader header;
    const auto built = nimbral::cryptopp::internal::buildEncryptedDataHeader(
        header, static_cast<std::uint32_t>(alg), data.size(), false);
    if (built.isSet())
        throw std::runtime_error("header check value failed");
    Bytes stream(nimbral::cryptopp::internal::kEncryptedDataHeaderSize);
    nimbral::cryptopp::internal::encodeEncryptedDataHeader(header, stream.data());
    stream.insert(stream.end(), data.begin(), data.end());
    if (blockSize != 0 && stream.size() % blockSize != 0)
        stream.resize((stream.size() / blockSize + 1) * blockSize, 0);
    return stream;
}

std::size_t expectedFileSize(const InstanceCase& c, std::size_t dataSize)
{
    if (dataSize == 0)
        return 0;
    const std::size_t plain = 56 + dataSize;
    if (c.isStream())
        return plain;
    return (plain + c.blockSize - 1) / c.blockSize * c.blockSize;
}

Bytes patternBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out)
        b = static_cast<std::uint8_t>(rng());
    return out;
}

Bytes xorBytes(const Bytes& a, const Bytes& b)
{
    Bytes out(std::min(a.size(), b.size()));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = a[i] ^ b[i];
    return out;
}

} // namespace qvtest
