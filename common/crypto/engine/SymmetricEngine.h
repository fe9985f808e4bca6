#pragma once

#include "crypto/AlgIds.h"
#include "err/Result.h"

#include <cstdint>

namespace nimbral::crypto {

// One keyed cipher object of the crypto library: key it once with a key and an IV of its fixed lengths, push data
// through it as often as needed (the chain or keystream runs on from call to call), and reset it before keying it
// again. Encryptor and decryptor engines share these operations; two interface types keep the directions apart.
class ISymmetricEngine
{
public:
    virtual ~ISymmetricEngine() = default;

    virtual ECryptoLib cryptoLib() const = 0;
    virtual ESymAlg symAlg() const = 0;
    virtual std::uint64_t keySize() const = 0;
    virtual std::uint64_t ivSize() const = 0;
    // 0 for a stream cipher.
    virtual std::uint64_t blockSize() const = 0;
    virtual std::uint64_t flags() const = 0;
    virtual int cryptoLibVersion() const = 0;

    // {5,6} null key or IV, {5,4040} wrong key length, {5,4041} wrong IV length, {5,4007} already keyed.
    virtual gen::Result2 setKeyWithIv(
        std::uint8_t const* key, std::int64_t keyLen, std::uint8_t const* iv, std::int64_t ivLen)
        = 0;
    virtual void reset() = 0;
    virtual bool isKeyed() const = 0;
    // {5,4006} not keyed; no input: success, nothing done; {5,16} no output; {5,21} output too small;
    // {5,5} a block cipher given a length that is not a whole number of blocks.
    virtual gen::Result2 process(
        std::uint8_t const* in, std::int64_t inLen, std::uint8_t* out, std::int64_t outCap, std::int64_t* outLen)
        = 0;
    // A block or stream cipher holds back no bytes: always success, no output.
    virtual gen::Result2 finish() = 0;
};

class ISymmetricEncryptorEngine : public ISymmetricEngine
{
};

class ISymmetricDecryptorEngine : public ISymmetricEngine
{
};

} // namespace nimbral::crypto
