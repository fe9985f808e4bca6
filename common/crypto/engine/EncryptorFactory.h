#pragma once

#include "crypto/AlgIds.h"
#include "crypto/engine/SymmetricEncryptor.h"
#include "err/Result.h"

namespace nimbral::crypto {

// Creates a new encryptor for every call; the caller owns it.
class IEncryptorFactory
{
public:
    virtual ~IEncryptorFactory() = default;
    // {5,5} null destination; {5,70} library not served or algorithm unknown (destination untouched).
    virtual gen::Result2 createEncryptor(ECryptoLib lib, ESymAlg alg, ISymmetricEncryptor** encryptor) = 0;
};

} // namespace nimbral::crypto
