#pragma once

#include "crypto/AlgIds.h"
#include "err/Result.h"

#include <cstdint>
#include <string>
#include <vector>

// What the decryptor targets share: the algorithms, a fixed key and IV per algorithm, the program's own
// encryptor and decryptor, and an independent reading of the file format through the bare library cipher.
namespace qvfuzz {

using Bytes = std::vector<std::uint8_t>;

struct SFuzzAlg
{
    nimbral::crypto::ESymAlg alg;
    std::uint64_t blockSize; // 0 for a stream cipher
    Bytes key;
    Bytes iv;
};

// The algorithm the selector picks among all that have a decryptor.
SFuzzAlg const& pickAlg(std::uint8_t selector);
// One of a few chunk lengths, from the smallest the engine accepts to its default.
std::uint64_t pickBufferSize(std::uint8_t selector);

struct SOutcome
{
    nimbral::gen::Result code;
    std::string plain;
};

// Enciphers plain with the program's encryptor (no random header bytes); aborts when that fails.
std::string encryptWithProgram(SFuzzAlg const& alg, std::string const& plain, std::uint64_t bufferSize);
// The program's decryptor over the file at path, read through the file stream.
SOutcome decryptFileWithProgram(SFuzzAlg const& alg, std::string const& path, std::uint64_t bufferSize);
// The bare library cipher over data zero-filled to whole blocks.
std::string libraryCipher(SFuzzAlg const& alg, std::string const& data, bool encrypt);
// The header check value computed from its definition with the library's Keccak-256.
std::string referenceCheckValue(nimbral::crypto::ESymAlg alg, std::uint64_t dataSize);
// What the format says a decryptor must answer for these file bytes: the plaintext with success, or the
// refusal code ({5,4004} shorter than a header, {5,4003} check value differs, {5,4005} shorter than the
// data announced).
SOutcome expectedDecryption(SFuzzAlg const& alg, std::string const& file);
// Accept with exactly the expected plaintext or refuse with the expected code; nothing written on refusal.
void checkSameOutcome(SOutcome const& got, SOutcome const& expected);

} // namespace qvfuzz
