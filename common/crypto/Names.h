#pragma once

#include "crypto/AlgIds.h"

#include <string>

// Display texts of the identifiers; the empty text for a value without one.
namespace nimbral::crypto {

std::string symAlgName(ESymAlg alg);
std::string cryptoLibName(ECryptoLib lib);
std::string cipherModeName(ECipherMode mode);
std::string endiannessName(EEndianness endianness);
std::string hashName(EHash hash);

} // namespace nimbral::crypto
