/*
 * Turns an algorithm pair into a QVariantMap with int "lib" and "alg" entries and back. Decoding
 * checks each id on its own: the library id against a fixed list, the algorithm id against the
 * algorithm catalogue.
 */
#include "thisapp/CryptoAlgVariant.h"

#include "crypto/SymAlgCatalogue.h"

#include <QVariantMap>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace thisapp {

namespace {

const QString kLibKey = QStringLiteral("lib");
const QString kAlgKey = QStringLiteral("alg");

// The only library ids variant2alg keeps; any other value becomes ECryptoLib::None.
constexpr std::int32_t kKnownLibs[] = {1, 10, 20, 100, 200, 300};

nimbral::crypto::ECryptoLib checkedLib(int value)
{
    const bool known = std::find(std::begin(kKnownLibs), std::end(kKnownLibs), value) != std::end(kKnownLibs);
    return known ? static_cast<nimbral::crypto::ECryptoLib>(value) : nimbral::crypto::ECryptoLib::None;
}

nimbral::crypto::ESymAlg checkedAlg(int value)
{
    const auto alg = static_cast<nimbral::crypto::ESymAlg>(value);
    return nimbral::crypto::findSymAlgRow(alg) ? alg : nimbral::crypto::ESymAlg::None;
}

bool isUsable(QVariant const& value)
{
    // A key missing from the map comes back from QVariantMap::value as an invalid QVariant, so it
    // is rejected here.
    return value.isValid() && !value.isNull();
}

} // namespace

QVariant alg2variant(SAlg const& alg)
{
    QVariantMap map;
    map.insert(kLibKey, QVariant(static_cast<int>(alg.lib)));
    map.insert(kAlgKey, QVariant(static_cast<int>(alg.alg)));
    return QVariant(map);
}

SAlg variant2alg(QVariant const& variant)
{
    if (!isUsable(variant))
        return {};
    const QVariantMap map = variant.toMap();
    // A variant that holds no map converts to an empty one, so it also decodes as {}.
    if (map.isEmpty())
        return {};
    const QVariant lib = map.value(kLibKey);
    const QVariant alg = map.value(kAlgKey);
    if (!isUsable(lib) || !isUsable(alg))
        return {};
    // One bad id does not void the other: a known library with an unlisted algorithm keeps its
    // library and gets ESymAlg::None.
    return {checkedLib(lib.toInt()), checkedAlg(alg.toInt())};
}

} // namespace thisapp
