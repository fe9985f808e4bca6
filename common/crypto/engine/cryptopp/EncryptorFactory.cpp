/*
 * Creates a Crypto++ encryptor for an algorithm by looking up that algorithm's instance row and
 * calling the row's create function.
 */
#include "crypto/engine/cryptopp/EncryptorFactory.h"

#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/instances/Instances.h"

namespace nimbral::cryptopp {

gen::Result2 CEncryptorFactory::createEncryptor(
    crypto::ECryptoLib lib, crypto::ESymAlg alg, crypto::ISymmetricEncryptor** encryptor)
{
    if (encryptor == nullptr)
        return crypto::codes::failure(crypto::codes::InvalidArgument);
    if (lib != crypto::ECryptoLib::CryptoPP)
        return crypto::codes::failure(crypto::codes::NotServed);
    // An algorithm with no row counts as not served, just like another library, and *encryptor is
    // left untouched on every failure.
    internal::SEncryptorRow const* row = internal::findEncryptorRow(alg);
    if (row == nullptr)
        return crypto::codes::failure(crypto::codes::NotServed);
    *encryptor = row->create();
    return {};
}

} // namespace nimbral::cryptopp
