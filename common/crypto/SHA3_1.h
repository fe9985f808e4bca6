#pragma once

#include <cryptopp/cryptlib.h>
#include <cryptopp/secblock.h>

#include <string>

// Keccak as submitted to the final SHA-3 round (first padding byte 0x01), which stored files and password keys
// depend on. FIPS 202 SHA-3 pads differently and gives other digests, so it cannot stand in for these classes.
// They live in the library's namespace so that they plug into the same calls as its own hashes.
namespace CryptoPP {

class SHA3_1 : public HashTransformation
{
public:
    std::string AlgorithmName() const override;
    void Update(const byte* input, size_t length) override;
    void Restart() override;
    unsigned int DigestSize() const override { return m_digestSize; }
    unsigned int BlockSize() const override { return 0; }
    unsigned int OptimalBlockSize() const override { return 1; }
    unsigned int OptimalDataAlignment() const override { return 8; }
    void TruncatedFinal(byte* digest, size_t digestSize) override;

protected:
    // Only the four fixed sizes below are valid; the rate is 200 - 2 * digestSize bytes.
    explicit SHA3_1(unsigned int digestSize);

private:
    unsigned int rate() const { return 200 - 2 * m_digestSize; }
    void xorByte(unsigned int index, byte value);
    byte stateByte(unsigned int index) const;

    FixedSizeSecBlock<word64, 25> m_state;
    word32 m_digestSize;
    word32 m_position;
};

class SHA3_224_1 : public SHA3_1
{
public:
    static constexpr unsigned int DIGESTSIZE = 28;
    SHA3_224_1()
        : SHA3_1(DIGESTSIZE)
    { }
};

class SHA3_256_1 : public SHA3_1
{
public:
    static constexpr unsigned int DIGESTSIZE = 32;
    SHA3_256_1()
        : SHA3_1(DIGESTSIZE)
    { }
};

class SHA3_384_1 : public SHA3_1
{
public:
    static constexpr unsigned int DIGESTSIZE = 48;
    SHA3_384_1()
        : SHA3_1(DIGESTSIZE)
    { }
};

class SHA3_512_1 : public SHA3_1
{
public:
    static constexpr unsigned int DIGESTSIZE = 64;
    SHA3_512_1()
        : SHA3_1(DIGESTSIZE)
    { }
};

} // namespace CryptoPP
