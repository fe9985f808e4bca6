/*
 * Dispatches a hash identifier to a Crypto++ digest through a table of rows, each holding the
 * identifier, its digest length and a function instantiated for one hash class. Lookup is a linear
 * scan. calcHash runs the row's function, while hashDigestSize reads only the length column and
 * constructs nothing. Rows with a null function exist only to report a length.
 */
#include "crypto/Hash.h"

#include "crypto/SHA3_1.h"

#include <cryptopp/adler32.h>
#include <cryptopp/crc.h>
#include <cryptopp/md2.h>
#include <cryptopp/md4.h>
#include <cryptopp/md5.h>
#include <cryptopp/panama.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/sha.h>
#include <cryptopp/tiger.h>
#include <cryptopp/whrlpool.h>

namespace nimbral::cryptopp::internal {

namespace {

using crypto::EHash;
using DigestFunction = gen::Result (*)(std::vector<std::uint8_t>&, const std::uint8_t*, std::int32_t);

// Builds a fresh hash object on each call, so no state carries between calls; the zero output
// takes its length from that object's DigestSize.
template <typename THash>
gen::Result digestOf(std::vector<std::uint8_t>& digest, const std::uint8_t* data, std::int32_t length)
{
    try {
        THash hash;
        if (data == nullptr || length <= 0) {
            digest.assign(hash.DigestSize(), 0);
            return {};
        }
        // The digest is computed into a temporary and swapped in last, so an exception leaves the
        // caller's vector as it was.
        std::vector<std::uint8_t> out(hash.DigestSize());
        hash.CalculateDigest(out.data(), data, static_cast<std::size_t>(length));
        digest.swap(out);
        return {};
    } catch (const CryptoPP::Exception& e) {
        return {53, static_cast<std::int32_t>(e.GetErrorType())};
    } catch (...) {
        return {5, 4000};
    }
}

struct SHashRow
{
    EHash hash;
    // hashDigestSize reports this value instead of the class's DigestSize, so it must match the
    // class named in the same row.
    std::int32_t digestSize;
    DigestFunction digest; // nullptr: the length is known but the hash is not computed
};

// The first row with a given identifier wins; row order matters for nothing else.
const SHashRow kHashes[] = {
    {EHash::Sha1, 20, &digestOf<CryptoPP::SHA1>},
    {EHash::Sha224, 28, &digestOf<CryptoPP::SHA224>},
    {EHash::Sha256, 32, &digestOf<CryptoPP::SHA256>},
    {EHash::Sha384, 48, &digestOf<CryptoPP::SHA384>},
    {EHash::Sha512, 64, &digestOf<CryptoPP::SHA512>},
    {EHash::Sha3_224_Old, 28, &digestOf<CryptoPP::SHA3_224_1>},
    {EHash::Sha3_256_Old, 32, &digestOf<CryptoPP::SHA3_256_1>},
    {EHash::Sha3_384_Old, 48, &digestOf<CryptoPP::SHA3_384_1>},
    {EHash::Sha3_512_Old, 64, &digestOf<CryptoPP::SHA3_512_1>},
    {EHash::Tiger192, 24, &digestOf<CryptoPP::Tiger>},
    {EHash::Whirlpool, 64, &digestOf<CryptoPP::Whirlpool>},
    {EHash::Ripemd128, 16, &digestOf<CryptoPP::RIPEMD128>},
    {EHash::Ripemd160, 20, &digestOf<CryptoPP::RIPEMD160>},
    {EHash::Ripemd256, 32, &digestOf<CryptoPP::RIPEMD256>},
    {EHash::Ripemd320, 40, &digestOf<CryptoPP::RIPEMD320>},
    {EHash::Sm3, 32, nullptr},
    {EHash::Keccak224, 28, nullptr},
    {EHash::Keccak256, 32, nullptr},
    {EHash::Keccak384, 48, nullptr},
    {EHash::Keccak512, 64, nullptr},
    {EHash::Sha3_224, 28, nullptr},
    {EHash::Sha3_256, 32, nullptr},
    {EHash::Sha3_384, 48, nullptr},
    {EHash::Sha3_512, 64, nullptr},
    {EHash::Skein256_224, 28, nullptr},
    {EHash::Skein256_256, 32, nullptr},
    {EHash::Skein512_224, 28, nullptr},
    {EHash::Skein512_256, 32, nullptr},
    {EHash::Skein512_384, 48, nullptr},
    {EHash::Skein512_512, 64, nullptr},
    {EHash::Skein1024_224, 28, nullptr},
    {EHash::Skein1024_256, 32, nullptr},
    {EHash::Skein1024_384, 48, nullptr},
    {EHash::Skein1024_512, 64, nullptr},
    {EHash::Skein1024_1024, 128, nullptr},
    {EHash::Md2, 16, &digestOf<CryptoPP::Weak1::MD2>},
    {EHash::Md4, 16, &digestOf<CryptoPP::Weak1::MD4>},
    {EHash::Md5, 16, &digestOf<CryptoPP::Weak1::MD5>},
    {EHash::Panama, 32, &digestOf<CryptoPP::Weak::PanamaHash<CryptoPP::LittleEndian>>},
    {EHash::Adler32, 4, &digestOf<CryptoPP::Adler32>},
    {EHash::Crc32, 4, &digestOf<CryptoPP::CRC32>},
};

// Null for an identifier with no row, which the callers turn into length 0 or {5,700}.
const SHashRow* findHash(EHash hash)
{
    for (const SHashRow& row : kHashes) {
        if (row.hash == hash)
            return &row;
    }
    return nullptr;
}

} // namespace

// Example: Sha3_256_Old gives 32, Sm3 also gives 32 although it cannot be computed, and an
// identifier without a row gives 0.
std::int32_t hashDigestSize(EHash hash)
{
    const SHashRow* row = findHash(hash);
    return row != nullptr ? row->digestSize : 0;
}

gen::Result calcHash(std::vector<std::uint8_t>& digest, EHash hash, const std::uint8_t* data, std::int32_t length)
{
    const SHashRow* row = findHash(hash);
    // A missing row and a length-only row such as Sm3 both give {5,700}.
    if (row == nullptr || row->digest == nullptr)
        return {5, 700};
    return row->digest(digest, data, length);
}

} // namespace nimbral::cryptopp::internal
