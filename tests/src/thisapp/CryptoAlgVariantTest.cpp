/*
 * Checks that variant2alg turns a QVariant map with "lib" and "alg" entries into an SAlg, and that
 * alg2variant writes exactly those two entries as ints. The decode cases run as one parameterized
 * test. A missing key, a null value, a non-map or an all-zero pair each give a default SAlg. An
 * unknown library keeps its known algorithm and sets the library to None, and an unknown algorithm
 * keeps its known library and sets the algorithm to None.
 */
#include "thisapp/CryptoAlgVariant.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;
using thisapp::SAlg;

// Builds a map variant from key/value pairs with Latin-1 keys; a repeated key keeps its last
// value, since QVariantMap::insert replaces.
QVariant mapOf(std::initializer_list<std::pair<const char*, QVariant>> entries)
{
    QVariantMap map;
    for (const auto& [key, value] : entries)
        map.insert(QString::fromLatin1(key), value);
    return QVariant(map);
}

struct SDecodeCase
{
    const char* name;
    QVariant variant;
    SAlg expected;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(SDecodeCase const& c, std::ostream* os)
{
    *os << c.name;
}

class VariantDecode : public ::testing::TestWithParam<SDecodeCase>
{
};

TEST_P(VariantDecode, GivesTheValidatedPair)
{
    // Comparing the two fields separately shows which half of the pair was decoded wrongly.
    const SAlg alg = thisapp::variant2alg(GetParam().variant);
    EXPECT_EQ(alg.lib, GetParam().expected.lib);
    EXPECT_EQ(alg.alg, GetParam().expected.alg);
}

// The final lambda names each instance after its case, so case names must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, VariantDecode,
    ::testing::Values(SDecodeCase{"RoundTrip", thisapp::alg2variant({ECryptoLib::CryptoPP, ESymAlg::Threefish1024}),
                          {ECryptoLib::CryptoPP, ESymAlg::Threefish1024}},
        SDecodeCase{"AlgorithmOutsideTheOfferedList", mapOf({{"lib", 1}, {"alg", 50}}),
            {ECryptoLib::CryptoPP, ESymAlg::Panama}},
        SDecodeCase{"OtherKnownLibrary", mapOf({{"lib", 300}, {"alg", 1062}}), {ECryptoLib::Skein, ESymAlg::Kalyna512}},
        SDecodeCase{"UnknownLibraryAlone", mapOf({{"lib", 5}, {"alg", 252}}), {ECryptoLib::None, ESymAlg::Aes256}},
        SDecodeCase{"UnknownAlgorithmAlone", mapOf({{"lib", 1}, {"alg", 999}}), {ECryptoLib::CryptoPP, ESymAlg::None}},
        SDecodeCase{"AlgorithmBetweenFamilies", mapOf({{"lib", 1}, {"alg", 302 + 1}}),
            {ECryptoLib::CryptoPP, ESymAlg::Rc6_384}},
        SDecodeCase{"GapInsideTheIds", mapOf({{"lib", 1}, {"alg", 305}}), {ECryptoLib::CryptoPP, ESymAlg::None}},
        SDecodeCase{"NumbersAsText", mapOf({{"lib", QStringLiteral("1")}, {"alg", QStringLiteral("804")}}),
            {ECryptoLib::CryptoPP, ESymAlg::Blowfish448}},
        SDecodeCase{"MissingLib", mapOf({{"alg", 252}}), {}}, SDecodeCase{"MissingAlg", mapOf({{"lib", 1}}), {}},
        SDecodeCase{"NullValue", mapOf({{"lib", 1}, {"alg", QVariant(QVariant::Int)}}), {}},
        SDecodeCase{"EmptyMap", QVariant(QVariantMap()), {}},
        SDecodeCase{"Text", QVariant(QStringLiteral("AES-256")), {}}, SDecodeCase{"Invalid", QVariant(), {}},
        SDecodeCase{"Zero", thisapp::alg2variant({}), {}}),
    [](const ::testing::TestParamInfo<SDecodeCase>& info) { return std::string(info.param.name); });

// Fixes the stored form, two int entries and nothing else, that variant2alg reads back.
TEST(AlgVariant, EncodesExactlyLibAndAlgAsInts)
{
    const QVariant variant = thisapp::alg2variant({ECryptoLib::CryptoPP, ESymAlg::Aes256});
    ASSERT_EQ(variant.type(), QVariant::Map);
    const QVariantMap map = variant.toMap();
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.value(QStringLiteral("lib")).type(), QVariant::Int);
    EXPECT_EQ(map.value(QStringLiteral("lib")).toInt(), 1);
    EXPECT_EQ(map.value(QStringLiteral("alg")).type(), QVariant::Int);
    EXPECT_EQ(map.value(QStringLiteral("alg")).toInt(), 252);
}

} // namespace
