/*
 * Lists CBC-mode encryption types for Serpent at three key sizes and for CAST-128, CAST-256, IDEA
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
constexpr SEncryptorRow kRows[] = {
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Serpent>::Encryption, ESymAlg::Serpent128>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Serpent>::Encryption, ESymAlg::Serpent192>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Serpent>::Encryption, ESymAlg::Serpent256>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::CAST128>::Encryption, ESymAlg::Cast128>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::CAST256>::Encryption, ESymAlg::Cast256>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::IDEA>::Encryption, ESymAlg::Idea>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::DES_EDE2>::Encryption, ESymAlg::DesEde2>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::DES_EDE3>::Encryption, ESymAlg::DesEde3>(),
};
// clang-format on

} // namespace

SEncryptorTable serpentCastIdeaDesEncryptors()
{
    // The row count is derived from sizeof, so it tracks edits to the array.
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
