/*
 * Maps identifiers to display texts. Symmetric algorithms go through the catalogue's name column,
 * and the rest through small identifier-to-text tables searched in order. Each function returns a
 * new string, empty when no entry matches.
 */
#include "crypto/Names.h"

#include "crypto/SymAlgCatalogue.h"

#include <utility>

namespace nimbral::crypto {

namespace {

// Linear scan that returns the first matching entry's text as a string; the array size comes from
// the table's type, so adding a row needs no count.
template <typename TId, std::size_t N>
std::string lookUp(const std::pair<TId, const char*> (&table)[N], TId id)
{
    for (const auto& entry : table) {
        if (entry.first == id)
            return entry.second;
    }
    return {};
}

// Each identifier should appear once, since only the first match is ever returned.
const std::pair<ECryptoLib, const char*> kCryptoLibNames[] = {
    {ECryptoLib::CryptoPP, "Crypto++"},
    {ECryptoLib::Botan, "Botan"},
    {ECryptoLib::OpenSSL, "OpenSSL"},
    {ECryptoLib::MsCryptoApi, "Microsoft-CryptoAPI"},
    {ECryptoLib::Nimbral, "Nimbral"},
    {ECryptoLib::Skein, "Skein"},
};

// ECipherMode::None has no row, so stream ciphers, which AlgInfo reports with mode None, get an
// empty mode name.
const std::pair<ECipherMode, const char*> kCipherModeNames[] = {
    {ECipherMode::Ecb, "ECB"},
    {ECipherMode::Cbc, "CBC"},
    {ECipherMode::Cts, "CTS"},
    {ECipherMode::Cfb, "CFB"},
    {ECipherMode::Ofb, "OFB"},
    {ECipherMode::Ctr, "CTR"},
};

// NotApplicable has no row and gives the empty text; in the catalogue only Panama is
// little-endian.
const std::pair<EEndianness, const char*> kEndiannessNames[] = {
    {EEndianness::Little, "Little-endian"},
    {EEndianness::Big, "Big-endian"},
};

// EHash::None, which passwordHashFor returns for an algorithm without key or IV, has no row and
// gives the empty text.
const std::pair<EHash, const char*> kHashNames[] = {
    {EHash::Sha1, "SHA1"},
    {EHash::Sha224, "SHA-224"},
    {EHash::Sha256, "SHA-256"},
    {EHash::Sha384, "SHA-384"},
    {EHash::Sha512, "SHA-512"},
    {EHash::Sha3_224_Old, "SHA3-224-Old"},
    {EHash::Sha3_256_Old, "SHA3-256-Old"},
    {EHash::Sha3_384_Old, "SHA3-384-Old"},
    {EHash::Sha3_512_Old, "SHA3-512-Old"},
    {EHash::Tiger192, "Tiger-192"},
    {EHash::Whirlpool, "Whirlpool"},
    {EHash::Ripemd128, "RIPEMD-128"},
    {EHash::Ripemd160, "RIPEMD-160"},
    {EHash::Ripemd256, "RIPEMD-256"},
    {EHash::Ripemd320, "RIPEMD-320"},
    {EHash::Sm3, "SM3"},
    {EHash::Keccak224, "Keccak-224"},
    {EHash::Keccak256, "Keccak-256"},
    {EHash::Keccak384, "Keccak-384"},
    {EHash::Keccak512, "Keccak-512"},
    {EHash::Sha3_224, "SHA3-224"},
    {EHash::Sha3_256, "SHA3-256"},
    {EHash::Sha3_384, "SHA3-384"},
    {EHash::Sha3_512, "SHA3-512"},
    {EHash::Skein256_224, "Skein256-224"},
    {EHash::Skein256_256, "Skein256-256"},
    {EHash::Skein512_224, "Skein512-224"},
    {EHash::Skein512_256, "Skein512-256"},
    {EHash::Skein512_384, "Skein512-384"},
    {EHash::Skein512_512, "Skein512-512"},
    {EHash::Skein1024_224, "Skein1024-224"},
    {EHash::Skein1024_256, "Skein1024-256"},
    {EHash::Skein1024_384, "Skein1024-384"},
    {EHash::Skein1024_512, "Skein1024-512"},
    {EHash::Skein1024_1024, "Skein1024-1024"},
    {EHash::Md2, "MD2"},
    {EHash::Md4, "MD4"},
    {EHash::Md5, "MD5"},
    {EHash::Panama, "Panama"},
    {EHash::Adler32, "Adler32"},
    {EHash::Crc32, "CRC32"},
};

} // namespace

std::string symAlgName(ESymAlg alg)
{
    // Names come from the catalogue, so each algorithm's text has one source; an identifier
    // outside it gives the empty text.
    const SSymAlgRow* row = findSymAlgRow(alg);
    return row != nullptr ? std::string(row->name) : std::string();
}

std::string cryptoLibName(ECryptoLib lib)
{
    return lookUp(kCryptoLibNames, lib);
}

std::string cipherModeName(ECipherMode mode)
{
    return lookUp(kCipherModeNames, mode);
}

std::string endiannessName(EEndianness endianness)
{
    return lookUp(kEndiannessNames, endianness);
}

std::string hashName(EHash hash)
{
    return lookUp(kHashNames, hash);
}

} // namespace nimbral::crypto
