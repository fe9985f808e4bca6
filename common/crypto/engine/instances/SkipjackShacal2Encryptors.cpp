/*
 * Lists CBC-mode encryption types for SKIPJACK and for SHACAL-2 at five key sizes, each next to
 * its ESymAlg value, and returns them as a static table. The five SHACAL-2 rows share one type;
 * only the enum value tells them apart.
 */
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/modes.h>
#include <cryptopp/shacal2.h>
#include <cryptopp/skipjack.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// clang-format off
constexpr SEncryptorRow kRows[] = {
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::SKIPJACK>::Encryption, ESymAlg::Skipjack>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::SHACAL2>::Encryption, ESymAlg::Shacal2_128>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::SHACAL2>::Encryption, ESymAlg::Shacal2_192>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::SHACAL2>::Encryption, ESymAlg::Shacal2_256>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::SHACAL2>::Encryption, ESymAlg::Shacal2_384>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::SHACAL2>::Encryption, ESymAlg::Shacal2_512>(),
};
// clang-format on

} // namespace

SEncryptorTable skipjackShacal2Encryptors()
{
    // Count derived from the array size: six rows here.
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
