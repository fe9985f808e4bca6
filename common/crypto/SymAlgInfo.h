#pragma once

#include "crypto/AlgIds.h"

#include <cstdint>

namespace nimbral::crypto::symmetric {

// Lengths and properties of one symmetric algorithm; all zero for an identifier outside the catalogue.
struct SAlgInfo
{
    std::int32_t keySize = 0;
    std::int32_t ivSize = 0;
    ECipherMode cipherMode = ECipherMode::None;
    std::uint64_t blockSize = 0;
    std::uint64_t reserved = 0;
    EEndianness endianness = EEndianness::NotApplicable;
    bool isStream = false;
};

template <ECryptoLib Lib>
class IAlgInfo
{
public:
    virtual SAlgInfo getAlgInfo(ESymAlg alg) const = 0;
    virtual EHash getPasswordHash(ESymAlg alg) const = 0;
    virtual ~IAlgInfo() = default;
};

} // namespace nimbral::crypto::symmetric
