#pragma once

#include "crypto/engine/DecryptorFactory.h"

namespace nimbral::cryptopp {

// Creates the Crypto++ decryptor of any algorithm that has an instance row (crypto/engine/instances).
// Stateless; build one on the stack for each request.
class CDecryptorFactory : public crypto::IDecryptorFactory
{
public:
    // A failed allocation or construction throws to the caller, with nothing stored.
    gen::Result2 createDecryptor(
        crypto::ECryptoLib lib, crypto::ESymAlg alg, crypto::ISymmetricDecryptor** decryptor) override;
};

} // namespace nimbral::cryptopp
