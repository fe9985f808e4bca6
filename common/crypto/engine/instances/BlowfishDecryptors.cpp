/*
 * Blowfish decryptor table: five rows, one per key length, each over Crypto++'s CBC Blowfish
 * decryption object, with lengths from the catalogue.
 */
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/modes.h>

namespace nimbral::cryptopp::internal {

namespace {

using Cipher = CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Decryption;

// clang-format off
constexpr SDecryptorRow kRows[] = {
    decryptorRow<Cipher, crypto::ESymAlg::Blowfish128>(),
    decryptorRow<Cipher, crypto::ESymAlg::Blowfish192>(),
    decryptorRow<Cipher, crypto::ESymAlg::Blowfish256>(),
    decryptorRow<Cipher, crypto::ESymAlg::Blowfish384>(),
    decryptorRow<Cipher, crypto::ESymAlg::Blowfish448>(),
};
// clang-format on

} // namespace

// The array is static, so the view outlives the call; the count follows its length.
SDecryptorTable blowfishDecryptors()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
