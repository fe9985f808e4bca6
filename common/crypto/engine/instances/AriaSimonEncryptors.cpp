#include "crypto/engine/ciphers/SimonSpeck.h"
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/aria.h>
#include <cryptopp/modes.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// clang-format off
constexpr SEncryptorRow kRows[] = {
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::ARIA>::Encryption, ESymAlg::Aria128>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::ARIA>::Encryption, ESymAlg::Aria192>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::ARIA>::Encryption, ESymAlg::Aria256>(),
    // SIMON: the words of blocks and keys most significant byte first (SimonSpeck.h).
    encryptorRow<MsbFirstSimon64::CbcEncryption, ESymAlg::Simon64>(),
    encryptorRow<MsbFirstSimon128::CbcEncryption, ESymAlg::Simon128>(),
};
// clang-format on

} // namespace

SEncryptorTable ariaSimonEncryptors()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
