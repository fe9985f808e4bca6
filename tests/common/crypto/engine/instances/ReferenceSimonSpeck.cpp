/*
 * Reference SIMON and SPECK block ciphers with four-word keys, in the 64/128 and 128/256 sizes,
 * plus CBC chaining over them and a table of known answers. wordsFor checks the block and key
 * lengths and picks the word width. Words does masked n-bit arithmetic and big-endian loads inside
 * 64-bit integers, and the round-key functions expand the key in the paper's word order. transform
 * runs the rounds forward, or backward with the round keys reversed; referenceLightweightCbc
 * chains transform over whole blocks, and designersAnswer looks up the known answer for an
 * algorithm.
 */
#include "ReferenceSimonSpeck.h"

#include <stdexcept>

namespace qvtest {
namespace {

using nimbral::crypto::ESymAlg;

constexpr unsigned kKeyWords = 4; // m, for every variant used here

// n-bit words held in 64-bit integers.
struct Words
{
    unsigned bits;

    // A full 64-bit width needs its own branch because shifting 1 left by 64 is undefined.
    std::uint64_t mask() const { return bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1; }
    // Valid for 0 < r < bits: the mask drops the bits pushed past the word width, so with 32-bit
    // words rotl(0x80000000, 1) gives 1.
    std::uint64_t rotl(std::uint64_t v, unsigned r) const { return ((v << r) | (v >> (bits - r))) & mask(); }
    std::uint64_t rotr(std::uint64_t v, unsigned r) const { return rotl(v, bits - r); }
    std::uint64_t add(std::uint64_t a, std::uint64_t b) const { return (a + b) & mask(); }
    std::uint64_t sub(std::uint64_t a, std::uint64_t b) const { return (a - b) & mask(); }

    std::uint64_t load(const std::uint8_t* p) const
    {
        std::uint64_t v = 0;
        // The first byte is the most significant, so with 32-bit words the bytes 00 00 00 01 load
        // as 1.
        for (unsigned i = 0; i < bits / 8; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    void store(std::uint64_t v, std::uint8_t* p) const
    {
        // Bytes are written from the last one back, the reverse of load, so storing a loaded word
        // reproduces the original bytes.
        for (unsigned i = bits / 8; i-- > 0; v >>= 8)
            p[i] = static_cast<std::uint8_t>(v);
    }
};

// The designers' table: SIMON64/128 uses z3 and 44 rounds, SIMON128/256 z4 and 72; SPECK64/128 27 rounds,
// SPECK128/256 34, both with rotations 8 and 3.
unsigned rounds(LightweightFamily family, unsigned bits)
{
    if (family == LightweightFamily::Simon)
        return bits == 32 ? 44 : 72;
    return bits == 32 ? 27 : 34;
}

const char* simonZ(unsigned bits)
{
    // Only the widths 32 and 64 reach here, because wordsFor admits no others.
    return bits == 32 ? "11011011101011000110010111100000010010001010011100110100001111" // z3
                      : "11010001111001101011011000100000010111000011001010010011101111"; // z4
}

// The key as the paper numbers its words: word 0 is the last word of the stored key.
std::vector<std::uint64_t> paperKeyWords(const Words& w, const Bytes& key)
{
    std::vector<std::uint64_t> words(kKeyWords);
    // Example: a 16-byte key with 32-bit words puts bytes 12 to 15 in paper word 0 and bytes 0 to
    // 3 in word 3.
    for (unsigned i = 0; i < kKeyWords; ++i)
        words[kKeyWords - 1 - i] = w.load(key.data() + i * (w.bits / 8));
    return words;
}

std::vector<std::uint64_t> simonRoundKeys(const Words& w, const Bytes& key)
{
    const unsigned t = rounds(LightweightFamily::Simon, w.bits);
    const char* z = simonZ(w.bits);
    std::vector<std::uint64_t> k = paperKeyWords(w, key);
    k.resize(t);
    // Each new key word is built from the words one, three and four places back; the z sequence
    // repeats every 62 bits.
    for (unsigned i = kKeyWords; i < t; ++i) {
        std::uint64_t tmp = w.rotr(k[i - 1], 3);
        tmp ^= k[i - 3];
        tmp ^= w.rotr(tmp, 1);
        const std::uint64_t zBit = z[(i - kKeyWords) % 62] == '1' ? 1 : 0;
        // The complement is masked because ~ flips all 64 bits, not just the n bits of the word.
        k[i] = (~k[i - kKeyWords] & w.mask()) ^ tmp ^ zBit ^ 3;
    }
    return k;
}

std::vector<std::uint64_t> speckRoundKeys(const Words& w, const Bytes& key)
{
    const unsigned t = rounds(LightweightFamily::Speck, w.bits);
    const std::vector<std::uint64_t> words = paperKeyWords(w, key);
    // l starts with the key words that follow word 0 and gains one word per round. k[i+1] reads
    // the l word computed in the line before, so the two lines must stay in this order.
    std::vector<std::uint64_t> k(t), l(t + kKeyWords);
    k[0] = words[0];
    for (unsigned i = 0; i + 1 < kKeyWords; ++i)
        l[i] = words[i + 1];
    for (unsigned i = 0; i + 1 < t; ++i) {
        // The round index i is XORed in as that round's constant.
        l[i + kKeyWords - 1] = w.add(k[i], w.rotr(l[i], 8)) ^ i;
        k[i + 1] = w.rotl(k[i], 3) ^ l[i + kKeyWords - 1];
    }
    return k;
}

std::uint64_t simonF(const Words& w, std::uint64_t v)
{
    return (w.rotl(v, 1) & w.rotl(v, 8)) ^ w.rotl(v, 2);
}

Words wordsFor(const Bytes& key, const Bytes& block)
{
    if (!((block.size() == 8 && key.size() == 16) || (block.size() == 16 && key.size() == 32)))
        throw std::invalid_argument("reference SIMON/SPECK: 8-byte block with 16-byte key or 16 with 32");
    // block.size() * 4 is half the block in bits, so 8-byte blocks get 32-bit words and 16-byte
    // blocks get 64-bit words.
    return Words{static_cast<unsigned>(block.size() * 4)};
}

Bytes transform(LightweightFamily family, bool encrypt, const Bytes& key, const Bytes& block)
{
    const Words w = wordsFor(key, block);
    // x is the first half of the block and y the second, and the output is stored in the same
    // order.
    std::uint64_t x = w.load(block.data());
    std::uint64_t y = w.load(block.data() + w.bits / 8);
    if (family == LightweightFamily::Simon) {
        const auto k = simonRoundKeys(w, key);
        for (std::size_t n = 0; n < k.size(); ++n) {
            if (encrypt) {
                const std::uint64_t tmp = x;
                x = y ^ simonF(w, x) ^ k[n];
                y = tmp;
            } else {
                // This inverts the encryption round: the earlier x equals the current y, and the
                // earlier y is x ^ F(y) ^ key, with the keys taken from last to first.
                const std::uint64_t tmp = y;
                y = x ^ simonF(w, y) ^ k[k.size() - 1 - n];
                x = tmp;
            }
        }
    } else {
        const auto k = speckRoundKeys(w, key);
        for (std::size_t n = 0; n < k.size(); ++n) {
            if (encrypt) {
                x = w.add(w.rotr(x, 8), y) ^ k[n];
                y = w.rotl(y, 3) ^ x;
            } else {
                // The SPECK round is undone in reverse: y is recovered first, because recovering x
                // needs the earlier y.
                y = w.rotr(x ^ y, 3);
                x = w.rotl(w.sub(x ^ k[k.size() - 1 - n], y), 8);
            }
        }
    }
    Bytes out(block.size());
    w.store(x, out.data());
    w.store(y, out.data() + w.bits / 8);
    return out;
}

} // namespace

Bytes referenceLightweightEncrypt(LightweightFamily family, const Bytes& key, const Bytes& block)
{
    return transform(family, true, key, block);
}

Bytes referenceLightweightDecrypt(LightweightFamily family, const Bytes& key, const Bytes& block)
{
    return transform(family, false, key, block);
}

Bytes referenceLightweightCbc(
    LightweightFamily family, bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in)
{
    // The block length comes from the IV, and only whole blocks are processed, so a trailing
    // partial block gives no output.
    const std::size_t b = iv.size();
    Bytes chain = iv;
    Bytes out;
    out.reserve(in.size());
    for (std::size_t at = 0; at + b <= in.size(); at += b) {
        Bytes block(in.begin() + static_cast<std::ptrdiff_t>(at), in.begin() + static_cast<std::ptrdiff_t>(at + b));
        if (encrypt) {
            for (std::size_t i = 0; i < b; ++i)
                block[i] ^= chain[i];
            // When encrypting, the cipher block just produced becomes the next chain value.
            chain = transform(family, true, key, block);
            out.insert(out.end(), chain.begin(), chain.end());
        } else {
            Bytes plain = transform(family, false, key, block);
            for (std::size_t i = 0; i < b; ++i)
                plain[i] ^= chain[i];
            // When decrypting, chain is replaced only after the XOR, which still needs the
            // previous cipher block.
            chain = block;
            out.insert(out.end(), plain.begin(), plain.end());
        }
    }
    return out;
}

const std::vector<DesignersAnswer>& designersAnswers()
{
    // A function-local static, built on the first call and shared by every later caller.
    static const std::vector<DesignersAnswer> answers = {
        {ESymAlg::Simon64, LightweightFamily::Simon, "1b1a1918131211100b0a090803020100", "656b696c20646e75",
            "44c8fc20b9dfa07a"},
        {ESymAlg::Simon128, LightweightFamily::Simon,
            "1f1e1d1c1b1a191817161514131211100f0e0d0c0b0a09080706050403020100", "74206e69206d6f6f6d69732061207369",
            "8d2b5579afc8a3a03bf72a87efe7b868"},
        {ESymAlg::Speck64, LightweightFamily::Speck, "1b1a1918131211100b0a090803020100", "3b7265747475432d",
            "8c6fa548454e028b"},
        {ESymAlg::Speck128, LightweightFamily::Speck,
            "1f1e1d1c1b1a191817161514131211100f0e0d0c0b0a09080706050403020100", "65736f6874206e49202e72656e6f6f70",
            "4109010405c0f53e4eeeb48d9c188f43"},
    };
    return answers;
}

const DesignersAnswer& designersAnswer(nimbral::crypto::ESymAlg alg)
{
    for (const auto& a : designersAnswers())
        if (a.alg == alg)
            return a;
    // An algorithm without an entry throws, so a caller can never compare against a made-up
    // answer.
    throw std::invalid_argument("no designers' answer for this algorithm");
}

} // namespace qvtest
