/*
 * Checks the locale table: its rows in a fixed order, the rules every row keeps, the few rows that
 * break them, the default row, and lookup by identifier through localeById. Rows are addressed
 * 1-based through row(), which dereferences the table's pointers. The tests therefore compare
 * lookup results by address with the row expected. A failing row is reported by its number and tag
 * through SCOPED_TRACE.
 */
#include "tables/LocaleTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using nimbral::i18n::internal::kDefaultLocale;
using nimbral::i18n::internal::kLocaleCount;
using nimbral::i18n::internal::kLocales;
using nimbral::i18n::internal::Locale;
using nimbral::i18n::internal::localeById;

namespace {

// Lookups return the first match, so the order of the rows is part of the table's meaning.
const unsigned long long kExpectedOrder[] = {
    1078,
    1052,
    1156,
    1118,
    5121,
    15361,
    3073,
    2049,
    11265,
    13313,
    12289,
    4097,
    6145,
    8193,
    16385,
    1025,
    10241,
    7169,
    14337,
    9217,
    1067,
    1101,
    2092,
    1068,
    1133,
    1069,
    1059,
    1093,
    8218,
    5146,
    1150,
    1026,
    1027,
    3076,
    5124,
    4100,
    4,
    31748,
    1155,
    4122,
    1050,
    1029,
    1030,
    1164,
    1125,
    2067,
    1043,
    3081,
    10249,
    4105,
    9225,
    16393,
    6153,
    8201,
    17417,
    5129,
    13321,
    18441,
    7177,
    11273,
    2057,
    1033,
    12297,
    1061,
    1080,
    1124,
    1035,
    2060,
    3084,
    1036,
    5132,
    6156,
    4108,
    1122,
    1110,
    1079,
    3079,
    1031,
    5127,
    4103,
    2055,
    1032,
    1135,
    1095,
    1128,
    1037,
    1081,
    1038,
    1039,
    1136,
    1057,
    2141,
    1117,
    2108,
    1076,
    1077,
    1040,
    2064,
    1041,
    1099,
    1087,
    1107,
    1158,
    1159,
    1111,
    1042,
    1088,
    1108,
    1062,
    1063,
    2094,
    1134,
    1071,
    2110,
    1086,
    1100,
    1082,
    1153,
    1146,
    1102,
    1148,
    1104,
    2128,
    1121,
    1044,
    2068,
    1154,
    1096,
    1123,
    1065,
    1045,
    1046,
    2070,
    1094,
    1131,
    2155,
    3179,
    1048,
    1047,
    1049,
    9275,
    4155,
    5179,
    3131,
    1083,
    2107,
    8251,
    6203,
    7227,
    1103,
    7194,
    6170,
    3098,
    2074,
    1132,
    1074,
    1115,
    1051,
    1060,
    11274,
    16394,
    13322,
    9226,
    5130,
    7178,
    12298,
    17418,
    4106,
    18442,
    2058,
    19466,
    6154,
    15370,
    10250,
    20490,
    1034,
    21514,
    14346,
    8202,
    1089,
    2077,
    1053,
    1114,
    1064,
    2143,
    1097,
    1092,
    1098,
    1054,
    1105,
    1055,
    1090,
    1058,
    1070,
    1056,
    1152,
    2115,
    1091,
    1066,
    1106,
    1160,
    1157,
    1144,
    1130,
};

bool isLower(std::string const& s)
{
    // The lambda takes unsigned char so bytes above 127 never reach islower as negative values. An
    // empty string counts as lower case, which is why emptiness is checked separately below.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::islower(c) != 0; });
}

bool isUpper(std::string const& s)
{
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isupper(c) != 0; });
}

bool isAscii(std::string const& s)
{
    // Accepts only printable ASCII from 0x20 to 0x7E, so control characters and every byte of a
    // multi-byte UTF-8 sequence fail.
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7f; });
}

// 1-based row numbers, as the table is usually talked about.
const Locale<char>& row(int number)
{
    // Expects a number from 1 to kLocaleCount; row(1) reads kLocales[0].
    return *kLocales[number - 1];
}

} // namespace

TEST(LocaleTable, HoldsTheRowsInTheirBindingOrder)
{
    // ASSERT keeps the loop from reading past kExpectedOrder when the counts differ.
    ASSERT_EQ(kLocaleCount, std::size(kExpectedOrder));
    for (std::size_t i = 0; i < kLocaleCount; ++i) {
        ASSERT_NE(kLocales[i], nullptr) << "row " << i + 1;
        EXPECT_EQ(kLocales[i]->lcid, kExpectedOrder[i]) << "row " << i + 1;
    }
}

TEST(LocaleTable, EveryRowKeepsTheTableRules)
{
    std::set<unsigned long long> lcids;
    for (std::size_t i = 0; i < kLocaleCount; ++i) {
        const Locale<char>& r = *kLocales[i];
        const int number = static_cast<int>(i) + 1;
        SCOPED_TRACE("row " + std::to_string(number) + " " + r.tag);

        EXPECT_TRUE(lcids.insert(r.lcid).second) << "duplicate lcid " << r.lcid;
        // The tag joins the two ISO parts with a hyphen, for example "af" and "ZA" give "af-ZA".
        EXPECT_EQ(r.tag, r.isoLanguage + "-" + r.isoCountry);

        // Row 1's displayName is not built from its own languageName, which is "Afrikaan", so its
        // expected text is spelled out.
        if (number == 1) {
            EXPECT_EQ(r.displayName, "Afrikaans (" + r.countryName + ")");
        } else {
            EXPECT_EQ(r.displayName, r.languageName + " (" + r.countryName + ")");
        }

        // The identifier is the sublanguage times 1024 plus the language, for example 1 * 1024 + 9
        // = 1033 for the default row. Rows 37 and 38 hold 4 and 31748, although their parts give 2
        // * 1024 + 4 = 2052 and 1 * 1024 + 4 = 1028.
        if (number == 37 || number == 38) {
            EXPECT_NE(r.lcid, r.subLangId * 1024 + r.langId);
        } else {
            EXPECT_EQ(r.lcid, r.subLangId * 1024 + r.langId);
        }

        EXPECT_TRUE(r.isoLanguage.size() == 2 || r.isoLanguage.size() == 3);
        EXPECT_TRUE(isLower(r.isoLanguage));
        // Rows 37, 38 and 51 carry a country part that is not two letters ("Hans", "Hant", "029"),
        // so the upper-case check covers only the other rows.
        if (number == 37 || number == 38 || number == 51) {
            EXPECT_NE(r.isoCountry.size(), 2u);
        } else {
            EXPECT_EQ(r.isoCountry.size(), 2u);
            EXPECT_TRUE(isUpper(r.isoCountry));
        }

        for (std::string const* text :
            {&r.displayName, &r.languageName, &r.countryName, &r.tag, &r.isoLanguage, &r.isoCountry}) {
            EXPECT_FALSE(text->empty());
            EXPECT_TRUE(isAscii(*text)) << *text;
        }
    }
}

TEST(LocaleTable, TheExceptionsToTheRulesAreExactlyThese)
{
    // Row 1's languageName lacks the final "s" that appears in its displayName.
    EXPECT_EQ(row(1).languageName, "Afrikaan");
    EXPECT_EQ(row(1).displayName, "Afrikaans (South Africa)");

    EXPECT_EQ(row(37).tag, "zh-Hans");
    EXPECT_EQ(row(37).displayName, "Chinese (Simplified)");
    EXPECT_EQ(row(37).lcid, 4u);
    EXPECT_EQ(row(37).langId, 4u);
    EXPECT_EQ(row(37).subLangId, 2u);

    EXPECT_EQ(row(38).tag, "zh-Hant");
    EXPECT_EQ(row(38).displayName, "Chinese (Traditional)");
    EXPECT_EQ(row(38).lcid, 31748u);
    EXPECT_EQ(row(38).langId, 4u);
    EXPECT_EQ(row(38).subLangId, 1u);

    EXPECT_EQ(row(51).tag, "en-029");
    EXPECT_EQ(row(51).displayName, "English (Caribbean)");
}

TEST(LocaleTable, SharedIsoPairsAreTheEightAdjacentOnes)
{
    // Groups row numbers by their (language, country) pair. Rows are pushed in table order, so
    // each list rises, and the map's sorting makes the comparison below independent of pair order.
    std::map<std::pair<std::string, std::string>, std::vector<int>> rowsByPair;
    for (std::size_t i = 0; i < kLocaleCount; ++i)
        rowsByPair[{kLocales[i]->isoLanguage, kLocales[i]->isoCountry}].push_back(static_cast<int>(i) + 1);

    std::map<std::pair<std::string, std::string>, std::vector<int>> shared;
    for (auto const& [pair, rows] : rowsByPair) {
        if (rows.size() > 1)
            shared[pair] = rows;
    }

    const std::map<std::pair<std::string, std::string>, std::vector<int>> expected = {
        {{"az", "AZ"}, {23, 24}},
        {{"bs", "BA"}, {29, 30}},
        {{"iu", "CA"}, {92, 93}},
        {{"mn", "MN"}, {122, 123}},
        {{"no", "NO"}, {125, 126}},
        {{"sr", "BA"}, {151, 152}},
        {{"sr", "CS"}, {153, 154}},
        {{"uz", "UZ"}, {197, 198}},
    };
    // Exactly these eight pairs repeat, each in two neighbouring rows; any new duplicate pair or
    // split pair fails here.
    EXPECT_EQ(shared, expected);
    EXPECT_EQ(row(151).lcid, 7194u);
    EXPECT_EQ(row(125).displayName, "Norwegian (Norway)");
}

TEST(LocaleTable, DefaultIsEnglishUnitedStates)
{
    // Compared by address, so the default is that very row and not an equal copy.
    EXPECT_EQ(&kDefaultLocale, &row(62));
    EXPECT_EQ(kDefaultLocale.lcid, 1033u);
    EXPECT_EQ(kDefaultLocale.langId, 9u);
    EXPECT_EQ(kDefaultLocale.subLangId, 1u);
    EXPECT_EQ(kDefaultLocale.displayName, "English (United States)");
    EXPECT_EQ(kDefaultLocale.languageName, "English");
    EXPECT_EQ(kDefaultLocale.countryName, "United States");
    EXPECT_EQ(kDefaultLocale.tag, "en-US");
    EXPECT_EQ(kDefaultLocale.isoLanguage, "en");
    EXPECT_EQ(kDefaultLocale.isoCountry, "US");
}

TEST(LocaleTable, LookupByIdentifier)
{
    struct Case
    {
        unsigned long long lcid;
        int expectedRow; // 0: no row
    };
    // 2052 and 1028 are what rows 37 and 38 would hold under the usual formula. Lookup goes by the
    // stored lcid alone, so these values find nothing.
    const Case cases[] = {
        {1033, 62},
        {4, 37},
        {31748, 38},
        {9225, 51},
        {1130, 204},
        {1078, 1},
        {0, 0},
        {9, 0},
        {2052, 0},
        {1028, 0},
        {12345, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.lcid);
        const Locale<char>* found = localeById(c.lcid);
        if (c.expectedRow == 0)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(found, &row(c.expectedRow));
    }
}

TEST(LocaleTable, FirstRowOfALanguageIsNotAlwaysTheDefault)
{
    // Searching by language alone lands on the first row of that language.
    auto firstOf = [](std::string const& language) {
        for (std::size_t i = 0; i < kLocaleCount; ++i) {
            if (kLocales[i]->isoLanguage == language)
                return static_cast<int>(i) + 1;
        }
        return 0;
    };
    // The first English row is 48 and the first Chinese row is 34. A search by language alone
    // therefore reaches neither the default row 62 nor rows 37 and 38.
    EXPECT_EQ(firstOf("en"), 48);
    EXPECT_EQ(firstOf("zh"), 34);
}

TEST(Locale, AssignCopiesARowAndIgnoresNull)
{
    Locale<char> locale(kDefaultLocale);
    // assign with a null pointer leaves every field as it was.
    locale.assign(nullptr);
    EXPECT_EQ(locale.lcid, 1033u);
    EXPECT_EQ(locale.tag, "en-US");

    locale.assign(&row(1));
    EXPECT_EQ(locale.lcid, 1078u);
    EXPECT_EQ(locale.langId, 54u);
    EXPECT_EQ(locale.subLangId, 1u);
    EXPECT_EQ(locale.displayName, "Afrikaans (South Africa)");
    EXPECT_EQ(locale.languageName, "Afrikaan");
    EXPECT_EQ(locale.countryName, "South Africa");
    EXPECT_EQ(locale.tag, "af-ZA");
    EXPECT_EQ(locale.isoLanguage, "af");
    EXPECT_EQ(locale.isoCountry, "ZA");
}
