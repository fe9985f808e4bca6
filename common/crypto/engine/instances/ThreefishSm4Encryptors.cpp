/*
 * Lists CBC-mode encryption types for Threefish with 256-, 512- and 1024-bit blocks and for SM4,
 * each beside its ESymAlg value, and returns the four rows as a static table.
 */
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/modes.h>
#include <cryptopp/sm4.h>
#include <cryptopp/threefish.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// clang-format off
constexpr SEncryptorRow kRows[] = {
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Threefish256>::Encryption, ESymAlg::Threefish256>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Threefish512>::Encryption, ESymAlg::Threefish512>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Threefish1024>::Encryption, ESymAlg::Threefish1024>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::SM4>::Encryption, ESymAlg::Sm4>(),
};
// clang-format on

} // namespace

SEncryptorTable threefishSm4Encryptors()
{
    // The count follows the array's size.
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
