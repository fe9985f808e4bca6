#pragma once

#include <cstdint>

// The numbers below travel through settings, job records, the encrypted-file check value and the factories.
// They are fixed: never renumber an identifier.
namespace nimbral::crypto {

// The cipher library that implements an algorithm; only CryptoPP is served.
enum class ECryptoLib : std::int32_t
{
    None = 0,
    CryptoPP = 1,
    Botan = 10,
    OpenSSL = 20,
    MsCryptoApi = 100,
    Nimbral = 200,
    Skein = 300,
};

// Symmetric algorithms, grouped by hundreds and fifties per cipher family; inside a family the value grows with the
// key length.
enum class ESymAlg : std::int32_t
{
    None = 0,
    Panama = 50,
    Sosemanuk128 = 100,
    Sosemanuk192 = 101,
    Sosemanuk256 = 102,
    Salsa20_128 = 150,
    Salsa20_256 = 151,
    XSalsa20 = 200,
    Aes128 = 250,
    Aes192 = 251,
    Aes256 = 252,
    Rc6_128 = 300,
    Rc6_192 = 301,
    Rc6_256 = 302,
    Rc6_384 = 303,
    Rc6_512 = 304,
    Mars128 = 350,
    Mars192 = 351,
    Mars256 = 352,
    Mars384 = 353,
    Mars448 = 354,
    Twofish128 = 400,
    Twofish192 = 401,
    Twofish256 = 402,
    Serpent128 = 450,
    Serpent192 = 451,
    Serpent256 = 452,
    Cast128 = 500,
    Cast256 = 501,
    Idea = 550,
    DesEde2 = 600,
    DesEde3 = 601,
    Camellia128 = 650,
    Camellia192 = 651,
    Camellia256 = 652,
    Seed = 700,
    Rc5_128 = 750,
    Rc5_192 = 751,
    Rc5_256 = 752,
    Rc5_384 = 753,
    Rc5_512 = 754,
    Blowfish128 = 800,
    Blowfish192 = 801,
    Blowfish256 = 802,
    Blowfish384 = 803,
    Blowfish448 = 804,
    Skipjack = 850,
    Shacal2_128 = 900,
    Shacal2_192 = 901,
    Shacal2_256 = 902,
    Shacal2_384 = 903,
    Shacal2_512 = 904,
    Tea = 950,
    Xtea = 951,
    Gost28147_89 = 1000,
    Threefish256 = 1010,
    Threefish512 = 1011,
    Threefish1024 = 1012,
    Sm4 = 1020,
    Aria128 = 1030,
    Aria192 = 1031,
    Aria256 = 1032,
    Simon64 = 1040,
    Simon128 = 1041,
    Speck64 = 1050,
    Speck128 = 1051,
    Kalyna128 = 1060,
    Kalyna256 = 1061,
    Kalyna512 = 1062,
};

// Hash identifiers; the "Old" SHA-3 family is Keccak as submitted, before the final standard changed its padding.
enum class EHash : std::int32_t
{
    None = 0,
    Sha1 = 1,
    Sha224 = 10,
    Sha256 = 11,
    Sha384 = 12,
    Sha512 = 13,
    Sha3_224_Old = 20,
    Sha3_256_Old = 21,
    Sha3_384_Old = 22,
    Sha3_512_Old = 23,
    Tiger192 = 30,
    Whirlpool = 40,
    Ripemd128 = 50,
    Ripemd160 = 51,
    Ripemd256 = 52,
    Ripemd320 = 53,
    Sm3 = 60,
    Keccak224 = 65,
    Keccak256 = 66,
    Keccak384 = 67,
    Keccak512 = 68,
    Sha3_224 = 70,
    Sha3_256 = 71,
    Sha3_384 = 72,
    Sha3_512 = 73,
    Skein256_224 = 100,
    Skein256_256 = 101,
    Skein512_224 = 102,
    Skein512_256 = 103,
    Skein512_384 = 104,
    Skein512_512 = 105,
    Skein1024_224 = 106,
    Skein1024_256 = 107,
    Skein1024_384 = 108,
    Skein1024_512 = 109,
    Skein1024_1024 = 110,
    Md2 = 300,
    Md4 = 301,
    Md5 = 303,
    Panama = 304,
    Adler32 = 400,
    Crc32 = 401,
};

enum class ECipherMode : std::int32_t
{
    None = 0,
    Ecb = 1,
    Cbc = 2,
    Cts = 3,
    Cfb = 4,
    Ofb = 5,
    Ctr = 6,
};

enum class EEndianness : std::int32_t
{
    NotApplicable = 0,
    Little = 1,
    Big = 2,
};

} // namespace nimbral::crypto
