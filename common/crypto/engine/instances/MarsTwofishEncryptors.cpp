/*
 * Lists the CBC-mode encryption types of the library's MARS and Twofish block ciphers, each beside
 * its ESymAlg value, and hands them out as a table. Several rows share one type and differ only in
 * their enum value. The array has static storage, so the returned pointer stays valid for the
 * whole run.
 */
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/mars.h>
#include <cryptopp/modes.h>
#include <cryptopp/twofish.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// clang-format off
constexpr SEncryptorRow kRows[] = {
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::MARS>::Encryption, ESymAlg::Mars128>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::MARS>::Encryption, ESymAlg::Mars192>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::MARS>::Encryption, ESymAlg::Mars256>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::MARS>::Encryption, ESymAlg::Mars384>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::MARS>::Encryption, ESymAlg::Mars448>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Twofish>::Encryption, ESymAlg::Twofish128>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Twofish>::Encryption, ESymAlg::Twofish192>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Twofish>::Encryption, ESymAlg::Twofish256>(),
};
// clang-format on

} // namespace

SEncryptorTable marsTwofishEncryptors()
{
    // The count is derived from the array's size, so adding or removing a row needs no other
    // change.
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
