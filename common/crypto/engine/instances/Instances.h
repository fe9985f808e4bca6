#pragma once

#include "crypto/AlgIds.h"

#include <cstddef>
#include <vector>

namespace CryptoPP {
class SymmetricCipher;
}

namespace nimbral::crypto {
class ISymmetricEncryptor;
class ISymmetricDecryptor;
} // namespace nimbral::crypto

// The registry of cipher instances the factories create. Each cipher family has one file per direction in this
// folder (Crypto++ template instances are heavy; separate files keep the build parallel), holding a table with one
// row per algorithm.
//
// To add an algorithm to a family: add one row to its table, for example in BlowfishEncryptors.cpp
//     encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Encryption, crypto::ESymAlg::Blowfish128>(),
// and the same in BlowfishDecryptors.cpp with decryptorRow<...::Decryption, ...>(). The key, IV and block lengths and
// the password hash come from the catalogue (crypto/SymAlgCatalogue.h). A stream cipher names its one keystream
// type in both directions (for example CryptoPP::Salsa20::Encryption in the encryptor row and
// CryptoPP::Salsa20::Decryption in the decryptor row).
//
// To add a family: copy BlowfishEncryptors.cpp and BlowfishDecryptors.cpp to <Family>Encryptors.cpp and
// <Family>Decryptors.cpp, rename their functions, declare the two functions below, add them to kEncryptorFamilies
// and kDecryptorFamilies, and add the two files to ../CMakeLists.txt.
namespace nimbral::cryptopp::internal {

// One algorithm: how to make its encryptor (or decryptor), and the bare library cipher of the same direction, which
// qv-bench measures to compare the engine with the library alone.
template <class Object>
struct SInstanceRow
{
    crypto::ESymAlg alg;
    Object* (*create)();
    CryptoPP::SymmetricCipher* (*createCipher)();
};

template <class Object>
struct SInstanceTable
{
    SInstanceRow<Object> const* rows;
    std::size_t count;
};

using SEncryptorRow = SInstanceRow<crypto::ISymmetricEncryptor>;
using SDecryptorRow = SInstanceRow<crypto::ISymmetricDecryptor>;
using SEncryptorTable = SInstanceTable<crypto::ISymmetricEncryptor>;
using SDecryptorTable = SInstanceTable<crypto::ISymmetricDecryptor>;

// Families, one function per family and direction.
SEncryptorTable blowfishEncryptors();
SDecryptorTable blowfishDecryptors();
SEncryptorTable streamCipherEncryptors();
SDecryptorTable streamCipherDecryptors();
SEncryptorTable rijndaelRc6Encryptors();
SDecryptorTable rijndaelRc6Decryptors();
SEncryptorTable marsTwofishEncryptors();
SDecryptorTable marsTwofishDecryptors();
SEncryptorTable serpentCastIdeaDesEncryptors();
SDecryptorTable serpentCastIdeaDesDecryptors();
SEncryptorTable camelliaSeedRc5Encryptors();
SDecryptorTable camelliaSeedRc5Decryptors();
SEncryptorTable skipjackShacal2Encryptors();
SDecryptorTable skipjackShacal2Decryptors();
SEncryptorTable teaXteaGostEncryptors();
SDecryptorTable teaXteaGostDecryptors();
SEncryptorTable threefishSm4Encryptors();
SDecryptorTable threefishSm4Decryptors();
SEncryptorTable ariaSimonEncryptors();
SDecryptorTable ariaSimonDecryptors();
SEncryptorTable speckKalynaEncryptors();
SDecryptorTable speckKalynaDecryptors();

// Every family, in the order the factories search them.
inline constexpr SEncryptorTable (*kEncryptorFamilies[])() = {
    &blowfishEncryptors,
    &streamCipherEncryptors,
    &rijndaelRc6Encryptors,
    &marsTwofishEncryptors,
    &serpentCastIdeaDesEncryptors,
    &camelliaSeedRc5Encryptors,
    &skipjackShacal2Encryptors,
    &teaXteaGostEncryptors,
    &threefishSm4Encryptors,
    &ariaSimonEncryptors,
    &speckKalynaEncryptors,
};
inline constexpr SDecryptorTable (*kDecryptorFamilies[])() = {
    &blowfishDecryptors,
    &streamCipherDecryptors,
    &rijndaelRc6Decryptors,
    &marsTwofishDecryptors,
    &serpentCastIdeaDesDecryptors,
    &camelliaSeedRc5Decryptors,
    &skipjackShacal2Decryptors,
    &teaXteaGostDecryptors,
    &threefishSm4Decryptors,
    &ariaSimonDecryptors,
    &speckKalynaDecryptors,
};

// The row of an algorithm over all families; nullptr when none has it.
SEncryptorRow const* findEncryptorRow(crypto::ESymAlg alg);
SDecryptorRow const* findDecryptorRow(crypto::ESymAlg alg);

// Every algorithm that has an encryptor (decryptor) row, in ascending order.
std::vector<crypto::ESymAlg> encryptorAlgorithms();
std::vector<crypto::ESymAlg> decryptorAlgorithms();

} // namespace nimbral::cryptopp::internal
