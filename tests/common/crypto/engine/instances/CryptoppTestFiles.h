#pragma once

// Readers for the known-answer files that Debian's libcrypto++-utils ships under /usr/share/crypto++:
// TestData/*.dat (key, plaintext, ciphertext as hex, three fields per vector) and TestVectors/*.txt (records of
// "Field: value" lines, each closed by a "Test:" line).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qvtest {

using Bytes = std::vector<std::uint8_t>;

struct KnownAnswer
{
    std::string name; // the record's Name (empty for .dat files)
    std::string test; // the record's Test kind ("Encrypt", "EncryptXorDigest", ...)
    Bytes key;
    Bytes iv;
    Bytes plaintext;
    Bytes ciphertext;
    Bytes ciphertextXorDigest;
    std::map<std::string, std::string> otherFields; // raw text of every other field (Rounds, Tweak, Seek, ...)
};

// The folder holding TestData and TestVectors, or nullopt when the package is not installed.
std::optional<std::string> cryptoppDataDir();

// Every vector of a .dat file; a file that cannot be read gives an empty list.
std::vector<KnownAnswer> readDatFile(const std::string& path);

// Every record of a .txt file whose key, IV, plaintext and ciphertext fields are all in a form this reader
// decodes (hex, "rN <hex>" repetitions, "word32"/"word64" little-endian words, quoted text); others are dropped.
std::vector<KnownAnswer> readVectorFile(const std::string& path);

Bytes hexToBytes(const std::string& hex);
std::string bytesToHex(const Bytes& bytes);

} // namespace qvtest
