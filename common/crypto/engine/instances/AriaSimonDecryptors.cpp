#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/aria.h>
#include <cryptopp/modes.h>
#include <cryptopp/simon.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// SIMON as this library version implements it; its byte order may differ from older library builds, whose
// SIMON files would then not decrypt here.
// clang-format off
constexpr SDecryptorRow kRows[] = {
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::ARIA>::Decryption, ESymAlg::Aria128>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::ARIA>::Decryption, ESymAlg::Aria192>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::ARIA>::Decryption, ESymAlg::Aria256>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::SIMON64>::Decryption, ESymAlg::Simon64>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::SIMON128>::Decryption, ESymAlg::Simon128>(),
};
// clang-format on

} // namespace

SDecryptorTable ariaSimonDecryptors()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
