#include "crypto/engine/ciphers/SimonSpeck.h"
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/kalyna.h>
#include <cryptopp/modes.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// clang-format off
constexpr SEncryptorRow kRows[] = {
    // SPECK: the words of blocks and keys most significant byte first (SimonSpeck.h).
    encryptorRow<MsbFirstSpeck64::CbcEncryption, ESymAlg::Speck64>(),
    encryptorRow<MsbFirstSpeck128::CbcEncryption, ESymAlg::Speck128>(),
    // Kalyna: the variant whose block is as long as the catalogue's block (and key).
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Kalyna128>::Encryption, ESymAlg::Kalyna128>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Kalyna256>::Encryption, ESymAlg::Kalyna256>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Kalyna512>::Encryption, ESymAlg::Kalyna512>(),
};
// clang-format on

} // namespace

SEncryptorTable speckKalynaEncryptors()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
