/*
 * Lists the encryption types of the library's stream ciphers Panama (little-endian), Sosemanuk,
 * Salsa20 and XSalsa20 beside their ESymAlg values, and returns them as a static table. Unlike the
 * block-cipher lists, these rows take the cipher's own Encryption type with no CBC_Mode wrapper.
 */
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/panama.h>
#include <cryptopp/salsa.h>
#include <cryptopp/sosemanuk.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// clang-format off
constexpr SEncryptorRow kRows[] = {
    encryptorRow<CryptoPP::PanamaCipher<CryptoPP::LittleEndian>::Encryption, ESymAlg::Panama>(),
    encryptorRow<CryptoPP::Sosemanuk::Encryption, ESymAlg::Sosemanuk128>(),
    encryptorRow<CryptoPP::Sosemanuk::Encryption, ESymAlg::Sosemanuk192>(),
    encryptorRow<CryptoPP::Sosemanuk::Encryption, ESymAlg::Sosemanuk256>(),
    encryptorRow<CryptoPP::Salsa20::Encryption, ESymAlg::Salsa20_128>(),
    encryptorRow<CryptoPP::Salsa20::Encryption, ESymAlg::Salsa20_256>(),
    encryptorRow<CryptoPP::XSalsa20::Encryption, ESymAlg::XSalsa20>(),
};
// clang-format on

} // namespace

SEncryptorTable streamCipherEncryptors()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
