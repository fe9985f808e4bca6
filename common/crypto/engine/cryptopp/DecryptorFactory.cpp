/*
 * Maps a Crypto++ decryptor request to the instance row of its algorithm and gives the caller a
 * new decryptor built from that row.
 */
#include "crypto/engine/cryptopp/DecryptorFactory.h"

#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/instances/Instances.h"

namespace nimbral::cryptopp {

gen::Result2 CDecryptorFactory::createDecryptor(
    crypto::ECryptoLib lib, crypto::ESymAlg alg, crypto::ISymmetricDecryptor** decryptor)
{
    if (decryptor == nullptr)
        return crypto::codes::failure(crypto::codes::InvalidArgument);
    // Checked before the row lookup, so any other library gets {5,70} even for a known algorithm,
    // and *decryptor stays untouched.
    if (lib != crypto::ECryptoLib::CryptoPP)
        return crypto::codes::failure(crypto::codes::NotServed);
    internal::SDecryptorRow const* row = internal::findDecryptorRow(alg);
    if (row == nullptr)
        return crypto::codes::failure(crypto::codes::NotServed);
    *decryptor = row->create();
    return {};
}

} // namespace nimbral::cryptopp
