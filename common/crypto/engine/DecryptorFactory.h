#pragma once

#include "crypto/AlgIds.h"
#include "crypto/engine/SymmetricDecryptor.h"
#include "err/Result.h"

namespace nimbral::crypto {

// Creates a new decryptor for every call; the caller owns it.
class IDecryptorFactory
{
public:
    virtual ~IDecryptorFactory() = default;
    // {5,5} null destination; {5,70} library not served or algorithm unknown (destination untouched).
    virtual gen::Result2 createDecryptor(ECryptoLib lib, ESymAlg alg, ISymmetricDecryptor** decryptor) = 0;
};

} // namespace nimbral::crypto
