#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/kalyna.h>
#include <cryptopp/modes.h>
#include <cryptopp/speck.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// SPECK as this library version implements it; its byte order may differ from older library builds, whose
// SPECK files would then not decrypt here.
// clang-format off
constexpr SDecryptorRow kRows[] = {
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::SPECK64>::Decryption, ESymAlg::Speck64>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::SPECK128>::Decryption, ESymAlg::Speck128>(),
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
