/*
 * Lists CBC-mode encryption types for AES, through the library's Rijndael class, and for RC6 at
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
constexpr SEncryptorRow kRows[] = {
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Rijndael>::Encryption, ESymAlg::Aes128>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Rijndael>::Encryption, ESymAlg::Aes192>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Rijndael>::Encryption, ESymAlg::Aes256>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC6>::Encryption, ESymAlg::Rc6_128>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC6>::Encryption, ESymAlg::Rc6_192>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC6>::Encryption, ESymAlg::Rc6_256>(),
    // 48- and 64-byte keys: the library's RC6 refuses keys over 32 bytes (WideKeyRc6.h).
    encryptorRow<WideKeyRc6::CbcEncryption, ESymAlg::Rc6_384>(),
    encryptorRow<WideKeyRc6::CbcEncryption, ESymAlg::Rc6_512>(),
};
// clang-format on

} // namespace

SEncryptorTable rijndaelRc6Encryptors()
{
    // The row count comes from sizeof and follows any edit to the array.
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
