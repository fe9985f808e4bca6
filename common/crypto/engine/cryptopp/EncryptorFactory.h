#pragma once

#include "crypto/engine/EncryptorFactory.h"

namespace nimbral::cryptopp {

// Creates the Crypto++ encryptor of any algorithm that has an instance row (crypto/engine/instances).
// Stateless; build one on the stack for each request.
class CEncryptorFactory : public crypto::IEncryptorFactory
{
public:
    // A failed allocation or construction throws to the caller, with nothing stored.
    gen::Result2 createEncryptor(
        crypto::ECryptoLib lib, crypto::ESymAlg alg, crypto::ISymmetricEncryptor** encryptor) override;
};

} // namespace nimbral::cryptopp
