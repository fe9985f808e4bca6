/*
 * Looks up an algorithm's factory row by scanning the family tables in the order of
 * kEncryptorFamilies or kDecryptorFamilies, and lists the algorithms they cover. Nothing is
 * cached: each call runs every family function again.
 */
#include "crypto/engine/instances/Instances.h"

#include <algorithm>

namespace nimbral::cryptopp::internal {

namespace {

template <class Object, std::size_t N>
SInstanceRow<Object> const* findRow(SInstanceTable<Object> (*const (&families)[N])(), crypto::ESymAlg alg)
{
    for (auto family : families) {
        SInstanceTable<Object> const table = family();
        for (std::size_t i = 0; i < table.count; ++i) {
            // First match wins, so a duplicate algorithm in a later row or family is never
            // returned. The pointer stays valid because each shown table points into a static
            // array.
            if (table.rows[i].alg == alg)
                return &table.rows[i];
        }
    }
    return nullptr;
}

template <class Object, std::size_t N>
std::vector<crypto::ESymAlg> algorithms(SInstanceTable<Object> (*const (&families)[N])())
{
    std::vector<crypto::ESymAlg> algs;
    for (auto family : families) {
        SInstanceTable<Object> const table = family();
        for (std::size_t i = 0; i < table.count; ++i)
            algs.push_back(table.rows[i].alg);
    }
    // Duplicates are kept, not removed; the sort follows the enum's order.
    std::sort(algs.begin(), algs.end());
    return algs;
}

} // namespace

SEncryptorRow const* findEncryptorRow(crypto::ESymAlg alg)
{
    return findRow(kEncryptorFamilies, alg);
}

SDecryptorRow const* findDecryptorRow(crypto::ESymAlg alg)
{
    return findRow(kDecryptorFamilies, alg);
}

std::vector<crypto::ESymAlg> encryptorAlgorithms()
{
    return algorithms(kEncryptorFamilies);
}

std::vector<crypto::ESymAlg> decryptorAlgorithms()
{
    return algorithms(kDecryptorFamilies);
}

} // namespace nimbral::cryptopp::internal
