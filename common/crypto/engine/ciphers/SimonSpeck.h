#pragma once

// SIMON64/128, SIMON128/256, SPECK64/128 and SPECK128/256 in the byte order of stored files.
//
// Stored files hold a block as the word x followed by the word y and a key as the words k3, k2, k1, k0 (SPECK:
// l2, l1, l0, k0), every word most significant byte first; the last key word is the first round key. The
// library's SIMON and SPECK read both in the mirror-image order, and for the 128-bit blocks the library's
// one-block encryption gives other results than its many-block path when its vector code is in use, so a
// byte-reversing adapter would depend on which of its paths runs. These ciphers are therefore written here from
// the designers' definitions. Changing the byte order or the rounds makes every stored SIMON and SPECK file
// unreadable.

#include <cryptopp/misc.h>
#include <cryptopp/modes.h>
#include <cryptopp/secblock.h>
#include <cryptopp/seckey.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace nimbral::cryptopp::internal {

namespace simonspeck {

// SIMON's constant sequences z3 and z4, as the designers print them, leftmost bit used first.
inline constexpr char kZ3[] = "11011011101011000110010111100000010010001010011100110100001111";
inline constexpr char kZ4[] = "11010001111001101011011000100000010111000011001010010011101111";
inline constexpr std::size_t kZLength = sizeof(kZ3) - 1;

// Both families use four key words in every variant here.
inline constexpr std::size_t kKeyWords = 4;

template <class Word, unsigned RoundCount, const char* Z>
struct Simon
{
    using WordType = Word;
    static constexpr unsigned kRounds = RoundCount;
    static const char* name() { return "SIMON"; }

    static Word f(Word x)
    {
        return (CryptoPP::rotlConstant<1>(x) & CryptoPP::rotlConstant<8>(x)) ^ CryptoPP::rotlConstant<2>(x);
    }

    static void expandKey(const Word (&key)[kKeyWords], Word* roundKeys)
    {
        constexpr Word c = static_cast<Word>(~Word(3));
        for (std::size_t i = 0; i < kKeyWords; ++i)
            roundKeys[i] = key[i];
        for (std::size_t i = 0; i + kKeyWords < kRounds; ++i) {
            Word t = CryptoPP::rotrConstant<3>(roundKeys[i + 3]) ^ roundKeys[i + 1];
            t ^= CryptoPP::rotrConstant<1>(t);
            const Word z = Z[i % kZLength] == '1' ? 1 : 0;
            roundKeys[i + kKeyWords] = c ^ z ^ roundKeys[i] ^ t;
        }
    }

    static void encrypt(Word& x, Word& y, const Word* roundKeys)
    {
        for (unsigned i = 0; i < kRounds; ++i) {
            const Word oldX = x;
            x = y ^ f(x) ^ roundKeys[i];
            y = oldX;
        }
    }

    static void decrypt(Word& x, Word& y, const Word* roundKeys)
    {
        for (unsigned i = kRounds; i-- > 0;) {
            const Word oldY = y;
            y = x ^ f(y) ^ roundKeys[i];
            x = oldY;
        }
    }
};

// key[0] is k0, key[1..3] are l0, l1, l2.
template <class Word, unsigned RoundCount>
struct Speck
{
    using WordType = Word;
    static constexpr unsigned kRounds = RoundCount;
    static const char* name() { return "SPECK"; }

    static void round(Word& x, Word& y, Word k)
    {
        x = (CryptoPP::rotrConstant<8>(x) + y) ^ k;
        y = CryptoPP::rotlConstant<3>(y) ^ x;
    }

    static void expandKey(const Word (&key)[kKeyWords], Word* roundKeys)
    {
        Word l[kKeyWords - 1] = {key[1], key[2], key[3]};
        Word k = key[0];
        for (unsigned i = 0; i < kRounds; ++i) {
            roundKeys[i] = k;
            Word& li = l[i % (kKeyWords - 1)];
            round(li, k, static_cast<Word>(i));
        }
        CryptoPP::SecureWipeArray(l, kKeyWords - 1);
    }

    static void encrypt(Word& x, Word& y, const Word* roundKeys)
    {
        for (unsigned i = 0; i < kRounds; ++i)
            round(x, y, roundKeys[i]);
    }

    static void decrypt(Word& x, Word& y, const Word* roundKeys)
    {
        for (unsigned i = kRounds; i-- > 0;) {
            y = CryptoPP::rotrConstant<3>(y ^ x);
            x = CryptoPP::rotlConstant<8>(static_cast<Word>((x ^ roundKeys[i]) - y));
        }
    }
};

} // namespace simonspeck

// The library's block-cipher shape around one of the cores above: a two-word block and a four-word key, both
// read and written most significant byte first.
template <class Core>
struct MsbFirstWordCipher
{
    using Word = typename Core::WordType;
    using Load = CryptoPP::GetBlock<Word, CryptoPP::BigEndian>;
    using Store = CryptoPP::PutBlock<Word, CryptoPP::BigEndian>;

    struct Info : CryptoPP::FixedBlockSize<2 * sizeof(Word)>,
                  CryptoPP::FixedKeyLength<simonspeck::kKeyWords * sizeof(Word)>,
                  CryptoPP::FixedRounds<Core::kRounds>
    {
        static std::string StaticAlgorithmName() { return Core::name(); }
    };

    class Base : public CryptoPP::BlockCipherImpl<Info>
    {
    protected:
        void UncheckedSetKey(const CryptoPP::byte* key, unsigned int, const CryptoPP::NameValuePairs&) override
        {
            Word words[simonspeck::kKeyWords];
            Load keyWords(key);
            keyWords(words[3])(words[2])(words[1])(words[0]);
            Core::expandKey(words, m_roundKeys.begin());
            CryptoPP::SecureWipeArray(words, simonspeck::kKeyWords);
        }

        CryptoPP::FixedSizeSecBlock<Word, Core::kRounds> m_roundKeys;
    };

    template <CryptoPP::CipherDir Dir>
    class Direction : public Base
    {
    public:
        void ProcessAndXorBlock(
            const CryptoPP::byte* inBlock, const CryptoPP::byte* xorBlock, CryptoPP::byte* outBlock) const override
        {
            Word x, y;
            Load blockWords(inBlock);
            blockWords(x)(y);
            if constexpr (Dir == CryptoPP::ENCRYPTION)
                Core::encrypt(x, y, this->m_roundKeys.begin());
            else
                Core::decrypt(x, y, this->m_roundKeys.begin());
            Store outWords(xorBlock, outBlock);
            outWords(x)(y);
        }
    };

    using Encryption = CryptoPP::BlockCipherFinal<CryptoPP::ENCRYPTION, Direction<CryptoPP::ENCRYPTION>>;
    using Decryption = CryptoPP::BlockCipherFinal<CryptoPP::DECRYPTION, Direction<CryptoPP::DECRYPTION>>;
    using CbcEncryption = CryptoPP::CipherModeFinalTemplate_CipherHolder<Encryption, CryptoPP::CBC_Encryption>;
    using CbcDecryption = CryptoPP::CipherModeFinalTemplate_CipherHolder<Decryption, CryptoPP::CBC_Decryption>;
};

using MsbFirstSimon64 = MsbFirstWordCipher<simonspeck::Simon<std::uint32_t, 44, simonspeck::kZ3>>;
using MsbFirstSimon128 = MsbFirstWordCipher<simonspeck::Simon<std::uint64_t, 72, simonspeck::kZ4>>;
using MsbFirstSpeck64 = MsbFirstWordCipher<simonspeck::Speck<std::uint32_t, 27>>;
using MsbFirstSpeck128 = MsbFirstWordCipher<simonspeck::Speck<std::uint64_t, 34>>;

} // namespace nimbral::cryptopp::internal
