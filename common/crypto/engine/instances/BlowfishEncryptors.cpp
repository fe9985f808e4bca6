/*
 * Blowfish encryptor table: five rows, one per key length, each over Crypto++'s CBC Blowfish
 * encryption object, with lengths from the catalogue.
 */
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/modes.h>

namespace nimbral::cryptopp::internal {

namespace {

using Cipher = CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Encryption;

// clang-format off
constexpr SEncryptorRow kRows[] = {
    encryptorRow<Cipher, crypto::ESymAlg::Blowfish128>(),
    encryptorRow<Cipher, crypto::ESymAlg::Blowfish192>(),
    encryptorRow<Cipher, crypto::ESymAlg::Blowfish256>(),
    encryptorRow<Cipher, crypto::ESymAlg::Blowfish384>(),
    encryptorRow<Cipher, crypto::ESymAlg::Blowfish448>(),
};
// clang-format on

} // namespace

// The array is static, so the view outlives the call; the count follows its length.
SEncryptorTable blowfishEncryptors()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
