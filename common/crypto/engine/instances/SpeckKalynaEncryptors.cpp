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
constexpr SEncryptorRow kRows[] = {
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::SPECK64>::Encryption, ESymAlg::Speck64>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::SPECK128>::Encryption, ESymAlg::Speck128>(),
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
