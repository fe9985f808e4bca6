/*
 * Lists CBC-mode decryption types for AES, through the library's Rijndael class, and for RC6 at
 * five key sizes, each beside its ESymAlg value, and returns them as a table. Rows with the same
 * cipher type differ only in their enum value. The array has static storage, so the pointer handed
 * out never dangles.
 */
#include "crypto/engine/ciphers/WideKeyRc6.h"
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/modes.h>
#include <cryptopp/rc6.h>
#include <cryptopp/rijndael.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// clang-format off
constexpr SDecryptorRow kRows[] = {
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Rijndael>::Decryption, ESymAlg::Aes128>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Rijndael>::Decryption, ESymAlg::Aes192>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Rijndael>::Decryption, ESymAlg::Aes256>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC6>::Decryption, ESymAlg::Rc6_128>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC6>::Decryption, ESymAlg::Rc6_192>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC6>::Decryption, ESymAlg::Rc6_256>(),
    // 48- and 64-byte keys: the library's RC6 refuses keys over 32 bytes (WideKeyRc6.h).
    decryptorRow<WideKeyRc6::CbcDecryption, ESymAlg::Rc6_384>(),
    decryptorRow<WideKeyRc6::CbcDecryption, ESymAlg::Rc6_512>(),
};
// clang-format on

} // namespace

SDecryptorTable rijndaelRc6Decryptors()
{
    // The row count comes from sizeof and follows any edit to the array.
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
