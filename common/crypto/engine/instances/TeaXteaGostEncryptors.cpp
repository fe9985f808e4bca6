/*
 * Lists CBC-mode encryption types for TEA, XTEA and GOST 28147-89, each beside its ESymAlg value,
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
constexpr SEncryptorRow kRows[] = {
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::TEA>::Encryption, ESymAlg::Tea>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::XTEA>::Encryption, ESymAlg::Xtea>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::GOST>::Encryption, ESymAlg::Gost28147_89>(),
};
// clang-format on

} // namespace

SEncryptorTable teaXteaGostEncryptors()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
