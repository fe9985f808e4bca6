#pragma once

// Runs whole jobs of one algorithm through the job driver (thisapp::startEncrypt / startDecrypt), on files in a
// temporary folder, and builds the plaintext stream that every encrypted file must decipher to (header, data, zero
// fill).

#include "InstanceCases.h"

#include "err/Result.h"

#include <string>

namespace qvtest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes);
bool fileExists(const std::string& path);

// The secret of a job: a password, or a key with its IV.
struct Secret
{
    bool passwordMode = true;
    std::string password;
    Bytes key;
    Bytes iv;

    static Secret withPassword(std::string password) { return {true, std::move(password), {}, {}}; }
    static Secret withKey(Bytes key, Bytes iv) { return {false, {}, std::move(key), std::move(iv)}; }
};

struct JobOutcome
{
    nimbral::gen::Result2 result;
    int started = 0;
    int finished = 0;
    bool engineCreated = false;

    std::string codes() const;
};

JobOutcome encryptFile(nimbral::crypto::ESymAlg alg, const std::string& input, const std::string& output,
    const Secret& secret, bool randomHeader = false);
JobOutcome decryptFile(
    nimbral::crypto::ESymAlg alg, const std::string& input, const std::string& output, const Secret& secret);

// header(alg, data.size()) || data || zero bytes up to a multiple of blockSize (none for 0).
Bytes expectedPlainStream(nimbral::crypto::ESymAlg alg, const Bytes& data, std::size_t blockSize);

// The length the encrypted file of a plaintext of dataSize bytes has.
std::size_t expectedFileSize(const InstanceCase& c, std::size_t dataSize);

Bytes patternBytes(std::size_t n, unsigned seed);
Bytes xorBytes(const Bytes& a, const Bytes& b);

} // namespace qvtest
