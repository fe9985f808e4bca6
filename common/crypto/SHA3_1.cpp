/*
 * Computes pre-standard Keccak digests as a sponge. Update XORs input into the first rate() bytes
 * of the 25-lane state and permutes whenever that block fills. TruncatedFinal pads, permutes once
 * more, reads the digest from the front of the state and restarts. Between calls m_position, the
 * next byte to absorb, stays below rate(). Even the 64-byte digest is shorter than its 72-byte
 * rate, so one squeeze is enough.
 */
#include "crypto/SHA3_1.h"

#include <algorithm>
#include <string>

namespace CryptoPP {

namespace {

// One constant is XORed into lane 0 at the end of each round, so the array length sets the 24
// rounds.
constexpr word64 kRoundConstants[24] = {
    0x0000000000000001ULL,
    0x0000000000008082ULL,
    0x800000000000808aULL,
    0x8000000080008000ULL,
    0x000000000000808bULL,
    0x0000000080000001ULL,
    0x8000000080008081ULL,
    0x8000000000008009ULL,
    0x000000000000008aULL,
    0x0000000000000088ULL,
    0x0000000080008009ULL,
    0x000000008000000aULL,
    0x000000008000808bULL,
    0x800000000000008bULL,
    0x8000000000008089ULL,
    0x8000000000008003ULL,
    0x8000000000008002ULL,
    0x8000000000000080ULL,
    0x000000000000800aULL,
    0x800000008000000aULL,
    0x8000000080008081ULL,
    0x8000000000008080ULL,
    0x0000000080000001ULL,
    0x8000000080008008ULL,
};

// Rho offsets and pi destinations, in the order the combined rho-pi walk visits the lanes.
constexpr unsigned int kRotations[24]
    = {1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 2, 14, 27, 41, 56, 8, 25, 43, 62, 18, 39, 61, 20, 44};
constexpr unsigned int kPiLanes[24]
    = {10, 7, 11, 17, 18, 3, 5, 16, 8, 21, 24, 4, 15, 23, 19, 13, 12, 2, 20, 14, 22, 9, 6, 1};

// Callers pass only 1 to 62, so neither shift reaches 64.
inline word64 rotl(word64 value, unsigned int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

void keccakF1600(word64* lanes)
{
    word64 columns[5];
    for (word64 roundConstant : kRoundConstants) {
        // theta
        for (unsigned int x = 0; x < 5; ++x)
            columns[x] = lanes[x] ^ lanes[x + 5] ^ lanes[x + 10] ^ lanes[x + 15] ^ lanes[x + 20];
        // Column x gets the parity of column x-1 XOR the parity of column x+1 rotated by one; lane
        // index is 5*y + x.
        for (unsigned int x = 0; x < 5; ++x) {
            const word64 d = columns[(x + 4) % 5] ^ rotl(columns[(x + 1) % 5], 1);
            for (unsigned int y = 0; y < 25; y += 5)
                lanes[y + x] ^= d;
        }
        // rho and pi
        word64 carried = lanes[1];
        // Each lane moves to its pi destination, rotated by its rho offset, and the lane it
        // displaces is carried to the next step; lane 0 stays put.
        for (unsigned int i = 0; i < 24; ++i) {
            const unsigned int target = kPiLanes[i];
            const word64 displaced = lanes[target];
            lanes[target] = rotl(carried, kRotations[i]);
            carried = displaced;
        }
        // chi
        for (unsigned int y = 0; y < 25; y += 5) {
            // The row is copied first because each lane's update reads two neighbours that would
            // otherwise already be changed.
            for (unsigned int x = 0; x < 5; ++x)
                columns[x] = lanes[y + x];
            for (unsigned int x = 0; x < 5; ++x)
                lanes[y + x] ^= ~columns[(x + 1) % 5] & columns[(x + 2) % 5];
        }
        // iota
        lanes[0] ^= roundConstant;
    }
}

} // namespace

SHA3_1::SHA3_1(unsigned int digestSize)
    : m_digestSize(digestSize)
    , m_position(0)
{
    Restart();
}

std::string SHA3_1::AlgorithmName() const
{
    return "SHA-3-OLD-" + std::to_string(8 * m_digestSize);
}

// Byte k of the sponge state is byte k % 8 of lane k / 8, little-endian, whatever the host order.
void SHA3_1::xorByte(unsigned int index, byte value)
{
    m_state[index / 8] ^= static_cast<word64>(value) << (8 * (index % 8));
}

byte SHA3_1::stateByte(unsigned int index) const
{
    return static_cast<byte>(m_state[index / 8] >> (8 * (index % 8)));
}

// Example, 32-byte digest with rate 136: 200 bytes from position 0 absorb 136, permute, and leave
// position at 64.
void SHA3_1::Update(const byte* input, size_t length)
{
    const unsigned int r = rate();
    while (length > 0) {
        const size_t take = std::min<size_t>(length, r - m_position);
        for (size_t i = 0; i < take; ++i)
            xorByte(m_position + static_cast<unsigned int>(i), input[i]);
        m_position += static_cast<word32>(take);
        input += take;
        length -= take;
        if (m_position == r) {
            keccakF1600(m_state);
            m_position = 0;
        }
    }
}

void SHA3_1::Restart()
{
    std::fill(m_state.begin(), m_state.end(), word64(0));
    m_position = 0;
}

void SHA3_1::TruncatedFinal(byte* digest, size_t digestSize)
{
    ThrowIfInvalidTruncatedSize(digestSize);
    // When m_position is rate()-1, both pad bytes fall on one byte, which becomes 0x81.
    xorByte(m_position, 0x01);
    xorByte(rate() - 1, 0x80);
    keccakF1600(m_state);
    for (size_t i = 0; i < digestSize; ++i)
        digest[i] = stateByte(static_cast<unsigned int>(i));
    Restart();
}

} // namespace CryptoPP
