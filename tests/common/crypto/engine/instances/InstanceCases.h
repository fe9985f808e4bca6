#pragma once

// The test's own table of every algorithm of the catalogue: lengths as the file format needs them, the library
// class (for SIMON and SPECK the reference written in the test) that deciphers and enciphers the same stream
// independently of the engine, and which outside implementation or known-answer file can check it. It is written
// apart from the product's tables on purpose.

#include "crypto/AlgIds.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace qvtest {

using Bytes = std::vector<std::uint8_t>;

// Runs a whole buffer through a freshly keyed library object (CBC mode or keystream).
using LibraryRun = Bytes (*)(const Bytes& key, const Bytes& iv, const Bytes& in);

struct KnownAnswerSource
{
    enum class Kind
    {
        DatFile, // TestData/<file>: key, plaintext, ciphertext triples
        VectorFile, // TestVectors/<file>: records named recordName
        ReferenceRc5, // RC5-32/16 reference on generated keys and blocks
        ReferenceRc6, // RC6-32/20 reference on generated keys and blocks
        DesignersAnswer, // the SIMON/SPECK designers' published answer for the algorithm
    };
    Kind kind;
    const char* file = "";
    const char* recordName = "";
    const char* rounds = ""; // a Rounds field the record must carry; empty: records with Rounds are not used
    // The file holds key and blocks in the mirror image of the stored order (the library's SIMON and SPECK order):
    // each is byte-reversed before use.
    bool mirrored = false;
};

struct InstanceCase
{
    nimbral::crypto::ESymAlg alg;
    const char* label; // test name suffix
    std::size_t keySize;
    std::size_t ivSize;
    std::size_t blockSize; // 0 for a stream cipher
    LibraryRun libraryEncrypt;
    LibraryRun libraryDecrypt;
    const char* openssl = nullptr; // openssl enc cipher name
    bool opensslLegacy = false;
    const char* pycryptodome = nullptr; // "Salsa20" or "Blowfish"
    std::vector<KnownAnswerSource> knownAnswers;

    bool isStream() const { return blockSize == 0; }
};

const std::vector<InstanceCase>& instanceCases();

// Test parameters print as their label.
void PrintTo(const InstanceCase& c, std::ostream* os);

} // namespace qvtest
