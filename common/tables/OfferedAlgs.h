/*
 * Lists the symmetric algorithms the user can choose from, as 60 pairs of a library value and an
 * ESymAlg value, and the pair selected by default. Every entry names ECryptoLib::CryptoPP, so no
 * other library is offered here. Because both the array and the default are inline constexpr, one
 * shared definition exists for every translation unit. Both are fixed at compile time, with none
 * of the static-initialisation ordering limits of the locale table. A position in the selector
 * corresponds to the same position in kOfferedCryptoAlgs. The default, Aes256, is the third entry
 * (index 2), so a search of the array for the default finds position 2. If that entry were removed
 * from the list, the default would match no offered position.
 */
#pragma once

// The algorithms the application offers, in the order its selector lists them, and the default selection.

#include "crypto/Alg.h"

#include <cstddef>

namespace thisapp {

// Must equal the number of entries in kOfferedCryptoAlgs. The groups add up to 60: AES 3, Blowfish
// 5, Twofish 3, Serpent 3, Rc6 5, Sosemanuk 3, Salsa20 2, XSalsa20 1, Mars 5, Cast 2, Camellia 3,
// Shacal2 5, DesEde3 1, Rc5 5, Threefish 3, Sm4 1, Aria 3, Simon 2, Speck 2, Kalyna 3. Adding an
// entry means raising this count, since a count below the number of initializers fails to compile.
inline constexpr std::size_t kOfferedCryptoAlgCount = 60;

// clang-format off
inline constexpr nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg> kOfferedCryptoAlgs[kOfferedCryptoAlgCount] = {
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Aes128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Aes192},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Aes256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Blowfish128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Blowfish192},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Blowfish256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Blowfish384},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Blowfish448},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Twofish128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Twofish192},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Twofish256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Serpent128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Serpent192},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Serpent256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Rc6_128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Rc6_192},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Rc6_256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Rc6_384},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Rc6_512},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Sosemanuk128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Sosemanuk192},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Sosemanuk256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Salsa20_128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Salsa20_256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::XSalsa20},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Mars128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Mars192},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Mars256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Mars384},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Mars448},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Cast128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Cast256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Camellia128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Camellia192},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Camellia256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Shacal2_128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Shacal2_192},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Shacal2_256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Shacal2_384},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Shacal2_512},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::DesEde3},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Rc5_128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Rc5_192},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Rc5_256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Rc5_384},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Rc5_512},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Threefish256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Threefish512},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Threefish1024},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Sm4},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Aria128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Aria192},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Aria256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Simon64},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Simon128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Speck64},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Speck128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Kalyna128},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Kalyna256},
    {nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Kalyna512},
};
// clang-format on

// AES-256 of Crypto++.
inline constexpr nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg> kDefaultCryptoAlg{
    nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Aes256};

} // namespace thisapp
