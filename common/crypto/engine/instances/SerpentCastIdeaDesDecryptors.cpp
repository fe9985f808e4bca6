/*
 * Lists CBC-mode decryption types for Serpent at three key sizes and for CAST-128, CAST-256, IDEA
 * and two- and three-key Triple DES, each beside its ESymAlg value, and returns them as a table.
 * The three Serpent rows share one type and differ only in their enum value.
 */
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/cast.h>
#include <cryptopp/des.h>
#include <cryptopp/idea.h>
#include <cryptopp/modes.h>
#include <cryptopp/serpent.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// clang-format off
constexpr SDecryptorRow kRows[] = {
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Serpent>::Decryption, ESymAlg::Serpent128>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Serpent>::Decryption, ESymAlg::Serpent192>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Serpent>::Decryption, ESymAlg::Serpent256>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::CAST128>::Decryption, ESymAlg::Cast128>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::CAST256>::Decryption, ESymAlg::Cast256>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::IDEA>::Decryption, ESymAlg::Idea>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::DES_EDE2>::Decryption, ESymAlg::DesEde2>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::DES_EDE3>::Decryption, ESymAlg::DesEde3>(),
};
// clang-format on

} // namespace

SDecryptorTable serpentCastIdeaDesDecryptors()
{
    // The row count is derived from sizeof, so it tracks edits to the array.
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
