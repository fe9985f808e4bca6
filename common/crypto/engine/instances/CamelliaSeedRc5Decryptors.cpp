/*
 * Camellia, SEED and RC5 decryptor table: nine rows over Crypto++'s CBC decryption objects, with
 * three Camellia key lengths, one SEED and five RC5 key lengths, and lengths from the catalogue.
 */
#include "crypto/engine/instances/InstanceRow.h"

#include <cryptopp/camellia.h>
#include <cryptopp/modes.h>
#include <cryptopp/rc5.h>
#include <cryptopp/seed.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::ESymAlg;

// clang-format off
constexpr SDecryptorRow kRows[] = {
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Camellia>::Decryption, ESymAlg::Camellia128>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Camellia>::Decryption, ESymAlg::Camellia192>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::Camellia>::Decryption, ESymAlg::Camellia256>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::SEED>::Decryption, ESymAlg::Seed>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC5>::Decryption, ESymAlg::Rc5_128>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC5>::Decryption, ESymAlg::Rc5_192>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC5>::Decryption, ESymAlg::Rc5_256>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC5>::Decryption, ESymAlg::Rc5_384>(),
    decryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC5>::Decryption, ESymAlg::Rc5_512>(),
};
// clang-format on

} // namespace

// The array is static, so the view outlives the call; the count follows its length. An algorithm
// also listed in an earlier family is never reached here, because the search stops at the first
// match.
SDecryptorTable camelliaSeedRc5Decryptors()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
