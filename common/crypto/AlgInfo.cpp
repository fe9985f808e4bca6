/*
 * Describes a symmetric algorithm from its catalogue row, and derives its password hash from the
 * key and IV lengths.
 */
#include "crypto/AlgInfo.h"

#include "crypto/SymAlgCatalogue.h"

namespace nimbral::cryptopp {

using crypto::ECipherMode;
using crypto::EHash;
using crypto::ESymAlg;
using crypto::symmetric::SAlgInfo;

SAlgInfo AlgInfo::getAlgInfo(ESymAlg alg) const
{
    SAlgInfo info;
    const crypto::SSymAlgRow* row = crypto::findSymAlgRow(alg);
    // Outside the catalogue, info keeps SAlgInfo's defaults.
    if (row == nullptr)
        return info;
    info.keySize = row->keySize;
    info.ivSize = row->ivSize;
    info.isStream = crypto::isStreamRow(*row);
    // Block ciphers are always reported as CBC; stream rows (block length 0) have no mode.
    info.cipherMode = info.isStream ? ECipherMode::None : ECipherMode::Cbc;
    info.blockSize = row->blockSize;
    info.endianness = row->endianness;
    return info;
}

EHash AlgInfo::getPasswordHash(ESymAlg alg) const
{
    const SAlgInfo info = getAlgInfo(alg);
    return crypto::passwordHashFor(info.keySize, info.ivSize);
}

} // namespace nimbral::cryptopp
