#pragma once

#include "crypto/SymAlgInfo.h"

namespace nimbral::cryptopp {

// Algorithm information for the Crypto++ engines; stateless, built on the stack where needed.
class AlgInfo : public crypto::symmetric::IAlgInfo<crypto::ECryptoLib::CryptoPP>
{
public:
    crypto::symmetric::SAlgInfo getAlgInfo(crypto::ESymAlg alg) const override;
    // Asks getAlgInfo through the interface, so an override of it decides the key length.
    crypto::EHash getPasswordHash(crypto::ESymAlg alg) const override;
    ~AlgInfo() override = default;
};

} // namespace nimbral::cryptopp
