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
constexpr SEncryptorRow kRows[] = {
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::ARIA>::Encryption, ESymAlg::Aria128>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::ARIA>::Encryption, ESymAlg::Aria192>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::ARIA>::Encryption, ESymAlg::Aria256>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::SIMON64>::Encryption, ESymAlg::Simon64>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::SIMON128>::Encryption, ESymAlg::Simon128>(),
};
// clang-format on

} // namespace

SEncryptorTable ariaSimonEncryptors()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
