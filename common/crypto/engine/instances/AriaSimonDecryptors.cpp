#include "crypto/engine/ciphers/SimonSpeck.h"
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/aria.h>
#include <cryptopp/modes.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// clang-format off
constexpr SDecryptorRow kRows[] = {
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::ARIA>::Decryption, ESymAlg::Aria128>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::ARIA>::Decryption, ESymAlg::Aria192>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::ARIA>::Decryption, ESymAlg::Aria256>(),
    // SIMON: the words of blocks and keys most significant byte first (SimonSpeck.h).
    decryptorRow<MsbFirstSimon64::CbcDecryption, ESymAlg::Simon64>(),
    decryptorRow<MsbFirstSimon128::CbcDecryption, ESymAlg::Simon128>(),
};
// clang-format on

} // namespace

SDecryptorTable ariaSimonDecryptors()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
