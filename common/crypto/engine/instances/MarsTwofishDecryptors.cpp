/*
 * Lists the CBC-mode decryption types of the library's MARS and Twofish block ciphers, each beside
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
constexpr SDecryptorRow kRows[] = {
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::MARS>::Decryption, ESymAlg::Mars128>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::MARS>::Decryption, ESymAlg::Mars192>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::MARS>::Decryption, ESymAlg::Mars256>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::MARS>::Decryption, ESymAlg::Mars384>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::MARS>::Decryption, ESymAlg::Mars448>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Twofish>::Decryption, ESymAlg::Twofish128>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Twofish>::Decryption, ESymAlg::Twofish192>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Twofish>::Decryption, ESymAlg::Twofish256>(),
};
// clang-format on

} // namespace

SDecryptorTable marsTwofishDecryptors()
{
    // The count is derived from the array's size, so adding or removing a row needs no other
    // change.
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
