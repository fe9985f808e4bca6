/*
 * Lists CBC-mode decryption types for TEA, XTEA and GOST 28147-89, each beside its ESymAlg value,
 * and returns them as a table whose three rows have static storage.
 */
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/gost.h>
#include <cryptopp/modes.h>
#include <cryptopp/tea.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// clang-format off
constexpr SDecryptorRow kRows[] = {
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::TEA>::Decryption, ESymAlg::Tea>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::XTEA>::Decryption, ESymAlg::Xtea>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::GOST>::Decryption, ESymAlg::Gost28147_89>(),
};
// clang-format on

} // namespace

SDecryptorTable teaXteaGostDecryptors()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
