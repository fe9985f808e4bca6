/*
 * Lists CBC-mode decryption types for Threefish with 256-, 512- and 1024-bit blocks and for SM4,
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
constexpr SDecryptorRow kRows[] = {
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Threefish256>::Decryption, ESymAlg::Threefish256>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Threefish512>::Decryption, ESymAlg::Threefish512>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Threefish1024>::Decryption, ESymAlg::Threefish1024>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::SM4>::Decryption, ESymAlg::Sm4>(),
};
// clang-format on

} // namespace

SDecryptorTable threefishSm4Decryptors()
{
    // The count follows the array's size.
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
