/*
 * Camellia, SEED and RC5 encryptor table: nine rows over Crypto++'s CBC encryption objects, with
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
constexpr SEncryptorRow kRows[] = {
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Camellia>::Encryption, ESymAlg::Camellia128>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Camellia>::Encryption, ESymAlg::Camellia192>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::Camellia>::Encryption, ESymAlg::Camellia256>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::SEED>::Encryption, ESymAlg::Seed>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC5>::Encryption, ESymAlg::Rc5_128>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC5>::Encryption, ESymAlg::Rc5_192>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC5>::Encryption, ESymAlg::Rc5_256>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC5>::Encryption, ESymAlg::Rc5_384>(),
    encryptorRow<CryptoPP::CBC_Mode<CryptoPP::RC5>::Encryption, ESymAlg::Rc5_512>(),
};
// clang-format on

} // namespace

// The array is static, so the view outlives the call; the count follows its length. An algorithm
// also listed in an earlier family is never reached here, because the search stops at the first
// match.
SEncryptorTable camelliaSeedRc5Encryptors()
{
    return {kRows, sizeof(kRows) / sizeof(kRows[0])};
}

} // namespace nimbral::cryptopp::internal
