#pragma once

// Included only by the family files: it brings in the templates and, through the rows, Crypto++.

#include "crypto/SymAlgCatalogue.h"
#include "crypto/engine/cryptopp/SymmetricDecryptor.h"
#include "crypto/engine/cryptopp/SymmetricEncryptor.h"
#include "crypto/engine/cryptopp/SymmetricEngine.h"
#include "crypto/engine/instances/Instances.h"

#include <cryptopp/cryptlib.h>

namespace nimbral::cryptopp::internal {

template <class Object, class Interface>
Interface* createInstance()
{
    return new Object;
}

template <class Cipher>
CryptoPP::SymmetricCipher* createLibraryCipher()
{
    return new Cipher;
}

// The encryptor row of algorithm Alg over Cipher, the library's encryption object; lengths from the catalogue.
template <class Cipher, crypto::ESymAlg Alg>
constexpr SEncryptorRow encryptorRow()
{
    using Traits = crypto::SymAlgTraits<Alg>;
    using Engine = CSymmetricEncryptorEngine<Cipher, Alg, Traits::keySize, Traits::ivSize, Traits::blockSize, 0>;
    return {
        Alg, &createInstance<CSymmetricEncryptor<Engine>, crypto::ISymmetricEncryptor>, &createLibraryCipher<Cipher>};
}

// The decryptor row of algorithm Alg over Cipher, the library's decryption object; lengths from the catalogue.
template <class Cipher, crypto::ESymAlg Alg>
constexpr SDecryptorRow decryptorRow()
{
    using Traits = crypto::SymAlgTraits<Alg>;
    using Engine = CSymmetricDecryptorEngine<Cipher, Alg, Traits::keySize, Traits::ivSize, Traits::blockSize, 0>;
    return {
        Alg, &createInstance<CSymmetricDecryptor<Engine>, crypto::ISymmetricDecryptor>, &createLibraryCipher<Cipher>};
}

} // namespace nimbral::cryptopp::internal
