#include "crypto/engine/ciphers/SimonSpeck.h"
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/kalyna.h>
#include <cryptopp/modes.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// clang-format off
constexpr SDecryptorRow kRows[] = {
    // SPECK: the words of blocks and keys most significant byte first (SimonSpeck.h).
    decryptorRow<MsbFirstSpeck64::CbcDecryption, ESymAlg::Speck64>(),
    decryptorRow<MsbFirstSpeck128::CbcDecryption, ESymAlg::Speck128>(),
    // Kalyna: the variant whose block is as long as the catalogue's block (and key).
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Kalyna128>::Decryption, ESymAlg::Kalyna128>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Kalyna256>::Decryption, ESymAlg::Kalyna256>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Kalyna512>::Decryption, ESymAlg::Kalyna512>(),
};
// clang-format on

} // namespace

SDecryptorTable speckKalynaDecryptors()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
