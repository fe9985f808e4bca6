/*
 * Reference single-block encryption for RC5-32 and RC6-32, computed without the library. Both
 * ciphers share expandKey, which loads the key bytes little-endian into words, fills the round-key
 * table from two constants and mixes the two tables. Each encrypt function then runs its rounds
 * over words read with loadLe and writes the result back with storeLe.
 */
#include "ReferenceRc.h"

#include <algorithm>
#include <cstddef>

namespace qvtest {
namespace {

constexpr std::uint32_t kMagicP = 0xB7E15163u;
constexpr std::uint32_t kMagicQ = 0x9E3779B9u;

std::uint32_t rotl(std::uint32_t value, std::uint32_t shift)
{
    // Only the low five bits of the count matter, as the ciphers rotate by data-dependent amounts;
    // the zero case avoids a 32-bit shift, which is undefined for a 32-bit value.
    shift &= 31u;
    return shift == 0 ? value : (value << shift) | (value >> (32u - shift));
}

std::uint32_t loadLe(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

void storeLe(std::uint32_t value, std::uint8_t* p)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(value >> (8 * i));
}

// The key schedule shared by RC5 and RC6: t round-key words mixed with the key words.
std::vector<std::uint32_t> expandKey(const Bytes& key, std::size_t t)
{
    // There is at least one key word, so an empty key still gets one zero word; for example a
    // 10-byte key gives 3 words.
    const std::size_t c = std::max<std::size_t>(1, (key.size() + 3) / 4);
    std::vector<std::uint32_t> l(c, 0);
    // Walking backwards builds each word from its highest byte down, so key[0] ends up in the low
    // byte of l[0].
    for (std::size_t i = key.size(); i-- > 0;)
        l[i / 4] = (l[i / 4] << 8) + key[i];

    std::vector<std::uint32_t> s(t);
    s[0] = kMagicP;
    for (std::size_t i = 1; i < t; ++i)
        s[i] = s[i - 1] + kMagicQ;

    std::uint32_t a = 0, b = 0;
    std::size_t i = 0, j = 0;
    // Example: RC5 with 16 rounds needs t = 34 words and a 16-byte key gives c = 4, so the loop
    // runs 3 * 34 = 102 times.
    for (std::size_t k = 0; k < 3 * std::max(t, c); ++k) {
        a = s[i] = rotl(s[i] + a + b, 3);
        b = l[j] = rotl(l[j] + a + b, a + b);
        i = (i + 1) % t;
        j = (j + 1) % c;
    }
    return s;
}

} // namespace

Bytes referenceRc5Encrypt(const Bytes& key, const Bytes& block, unsigned rounds)
{
    // RC5-32/r needs 2(r+1) round keys: two are added to the input words and two are used in each
    // round.
    const auto s = expandKey(key, 2 * (rounds + 1));
    std::uint32_t a = loadLe(block.data()) + s[0];
    std::uint32_t b = loadLe(block.data() + 4) + s[1];
    for (std::size_t i = 1; i <= rounds; ++i) {
        a = rotl(a ^ b, b) + s[2 * i];
        b = rotl(b ^ a, a) + s[2 * i + 1];
    }
    Bytes out(8);
    storeLe(a, out.data());
    storeLe(b, out.data() + 4);
    return out;
}

Bytes referenceRc6Encrypt(const Bytes& key, const Bytes& block)
{
    // RC6 here always runs 20 rounds, which takes 2*20+4 = 44 round keys.
    constexpr std::size_t rounds = 20;
    const auto s = expandKey(key, 2 * rounds + 4);
    std::uint32_t a = loadLe(block.data());
    std::uint32_t b = loadLe(block.data() + 4) + s[0];
    std::uint32_t c = loadLe(block.data() + 8);
    std::uint32_t d = loadLe(block.data() + 12) + s[1];
    for (std::size_t i = 1; i <= rounds; ++i) {
        const std::uint32_t t = rotl(b * (2 * b + 1), 5);
        const std::uint32_t u = rotl(d * (2 * d + 1), 5);
        a = rotl(a ^ t, u) + s[2 * i];
        c = rotl(c ^ u, t) + s[2 * i + 1];
        // After each round the four words rotate by one position, so (A,B,C,D) becomes (B,C,D,A).
        const std::uint32_t oldA = a;
        a = b;
        b = c;
        c = d;
        d = oldA;
    }
    a += s[2 * rounds + 2];
    c += s[2 * rounds + 3];
    Bytes out(16);
    storeLe(a, out.data());
    storeLe(b, out.data() + 4);
    storeLe(c, out.data() + 8);
    storeLe(d, out.data() + 12);
    return out;
}

} // namespace qvtest
