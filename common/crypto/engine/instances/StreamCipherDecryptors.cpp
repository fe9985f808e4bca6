/*
 * Lists the decryption types of the library's stream ciphers Panama (little-endian), Sosemanuk,
 * Salsa20 and XSalsa20 beside their ESymAlg values, and returns them as a static table. Unlike the
 * block-cipher lists, these rows take the cipher's own Decryption type with no CBC_Mode wrapper.
 */
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/panama.h>
#include <cryptopp/salsa.h>
#include <cryptopp/sosemanuk.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// clang-format off
constexpr SDecryptorRow kRows[] = {
    decryptorRow<CryptoPP::PanamaCipher<CryptoPP::LittleEndian>::Decryption, ESymAlg::Panama>(),
    decryptorRow<CryptoPP::Sosemanuk::Decryption, ESymAlg::Sosemanuk128>(),
    decryptorRow<CryptoPP::Sosemanuk::Decryption, ESymAlg::Sosemanuk192>(),
    decryptorRow<CryptoPP::Sosemanuk::Decryption, ESymAlg::Sosemanuk256>(),
    decryptorRow<CryptoPP::Salsa20::Decryption, ESymAlg::Salsa20_128>(),
    decryptorRow<CryptoPP::Salsa20::Decryption, ESymAlg::Salsa20_256>(),
    decryptorRow<CryptoPP::XSalsa20::Decryption, ESymAlg::XSalsa20>(),
};
// clang-format on

} // namespace

SDecryptorTable streamCipherDecryptors()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
