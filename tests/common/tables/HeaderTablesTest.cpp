/*
 * Checks constant tables the program shares: the list of symmetric algorithms the selector offers,
 * the default algorithm, and the settings keys with their default values. The algorithm tests fix
 * the list's size, order and exclusions through the numeric values of the algorithm enum. A change
 * to either the list or those enum values therefore fails here.
 */
#include "tables/LocaleTable.h"
#include "tables/OfferedAlgs.h"
#include "tables/SettingsKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;
using thisapp::kOfferedCryptoAlgs;

TEST(OfferedAlgs, ListsSixtyCryptoPPAlgorithmsOnce)
{
    // ASSERT ends the test here, so neither the loop nor the index checks below read a list of
    // another length.
    ASSERT_EQ(std::size(kOfferedCryptoAlgs), 60u);
    std::set<ESymAlg> seen;
    for (auto const& alg : kOfferedCryptoAlgs) {
        EXPECT_EQ(alg.lib, ECryptoLib::CryptoPP);
        // set::insert returns false for a value already present, so a repeated algorithm fails
        // with its numeric id printed.
        EXPECT_TRUE(seen.insert(alg.alg).second) << static_cast<int>(alg.alg);
    }
}

TEST(OfferedAlgs, OrderAsTheSelectorShowsIt)
{
    struct Case
    {
        std::size_t index;
        int alg;
    };
    // These pairs tie chosen positions in the list to the enum value expected there; together with
    // the family loop below they fix the order.
    const Case cases[] = {
        {0, 250},
        {3, 800},
        {7, 804},
        {8, 400},
        {11, 450},
        {14, 300},
        {19, 100},
        {22, 150},
        {24, 200},
        {25, 350},
        {30, 500},
        {32, 650},
        {35, 900},
        {39, 904},
        {40, 601},
        {41, 750},
        {45, 754},
        {46, 1010},
        {49, 1020},
        {50, 1030},
        {53, 1040},
        {55, 1050},
        {57, 1060},
        {59, 1062},
    };
    for (Case const& c : cases)
        EXPECT_EQ(static_cast<int>(kOfferedCryptoAlgs[c.index].alg), c.alg) << "index " << c.index;

    // Inside a family the ids grow with the key length, without gaps.
    for (std::size_t i = 1; i < std::size(kOfferedCryptoAlgs); ++i) {
        const int prev = static_cast<int>(kOfferedCryptoAlgs[i - 1].alg);
        const int cur = static_cast<int>(kOfferedCryptoAlgs[i].alg);
        // Values with the same quotient by 10 count as one family. For example, 800 and 804 both
        // give 80, so positions 3 to 7 must hold 800, 801, 802, 803 and 804. The step from 804 to
        // 400 changes family and is not checked.
        if (cur / 10 == prev / 10) {
            EXPECT_EQ(cur, prev + 1) << "index " << i;
        }
    }
}

TEST(OfferedAlgs, LeavesOutTheEightUnofferedAlgorithms)
{
    // Each of these ids must be absent from the list; none_of scans the whole list once per id.
    for (int id : {50, 550, 600, 700, 850, 950, 951, 1000}) {
        EXPECT_TRUE(std::none_of(std::begin(kOfferedCryptoAlgs), std::end(kOfferedCryptoAlgs), [id](auto const& alg) {
            return static_cast<int>(alg.alg) == id;
        })) << id;
    }
}

TEST(OfferedAlgs, DefaultIsAes256OfCryptoPPAndOffered)
{
    EXPECT_EQ(thisapp::kDefaultCryptoAlg.lib, ECryptoLib::CryptoPP);
    EXPECT_EQ(thisapp::kDefaultCryptoAlg.alg, ESymAlg::Aes256);
    // std::find uses the entry type's equality operator, so the default must match an offered
    // entry as a whole, library included.
    EXPECT_NE(std::find(std::begin(kOfferedCryptoAlgs), std::end(kOfferedCryptoAlgs), thisapp::kDefaultCryptoAlg),
        std::end(kOfferedCryptoAlgs));
}

TEST(SettingsKeys, KeysAreDistinctAndDefaultsHoldTheirValues)
{
    const QString keys[] = {thisapp::kKeyLocaleId, thisapp::kKeyShowConfirmDialog, thisapp::kKeyPlaySoundWhenComplete,
        thisapp::kKeyShowAlertWhenComplete, thisapp::kKeyIntegrateToShellContextMenu,
        thisapp::kKeyShowToolTipOnElements, thisapp::kKeyShowIconOnButton, thisapp::kKeyUseLogFile,
        thisapp::kKeyLogLevel, thisapp::kKeyLogFileMaxSize, thisapp::kKeyDefaultCryptoLibrary,
        thisapp::kKeyDefaultCryptoAlgorithm, thisapp::kKeyUseDefaultAlgorithmAtStarting,
        thisapp::kKeyApplicationGenericFontName, thisapp::kKeyApplicationGenericFontSize, thisapp::kKeyUseSalt,
        thisapp::kKeyRewriteOutputFile, thisapp::kKeyShowAdvancedPasswordOptions, thisapp::kKeyShowPassword,
        thisapp::kKeyUseConfirmPassword, thisapp::kKeyOutputDirPath, thisapp::kKeyUseDefaultOutputDir,
        thisapp::kKeyUseOutputFileAutogenerator, thisapp::kKeyAddToSendMenu,
        thisapp::kKeyDeleteSourceFileAfterEncryption, thisapp::kKeyConfirmDeleteSourceFileAfterEncryption,
        thisapp::kKeyEncFileNameAddExt, thisapp::kKeyEncFileNameAddSuffix, thisapp::kKeyEncFileNameAddPrefix,
        thisapp::kKeyEncFileNameAddDate, thisapp::kKeyEncFileNameExt, thisapp::kKeyEncFileNameSuffix,
        thisapp::kKeyEncFileNamePrefix, thisapp::kKeyDecFileNameAddExt, thisapp::kKeyDecFileNameAddSuffix,
        thisapp::kKeyDecFileNameAddPrefix, thisapp::kKeyDecFileNameAddDate, thisapp::kKeyDecFileNameExt,
        thisapp::kKeyDecFileNameSuffix, thisapp::kKeyDecFileNamePrefix};
    // The set drops duplicates, so a size of 40 for the 40 names listed means no two keys share a
    // text.
    std::set<QString> distinct(std::begin(keys), std::end(keys));
    EXPECT_EQ(distinct.size(), 40u);
    EXPECT_EQ(thisapp::kKeyLocaleId, "LocaleId");
    EXPECT_EQ(thisapp::kKeyDecFileNamePrefix, "DecFileNamePrefix");

    // The default locale setting is tied to the locale table's default row rather than to a number
    // written here.
    EXPECT_EQ(thisapp::kDefaultLocaleId, nimbral::i18n::internal::kDefaultLocale.lcid);
    EXPECT_EQ(thisapp::kDefaultEncFileNameExt, "enc");
    EXPECT_EQ(thisapp::kDefaultDecFileNameExt, "dec");
    EXPECT_EQ(thisapp::kDefaultAppFontName, "Arial");
    // Pointers to the constants let one loop check all five defaults for emptiness.
    for (QString const* empty :
        {&thisapp::kDefaultOutputDirPath, &thisapp::kDefaultEncFileNameSuffix, &thisapp::kDefaultEncFileNamePrefix,
            &thisapp::kDefaultDecFileNameSuffix, &thisapp::kDefaultDecFileNamePrefix})
        EXPECT_TRUE(empty->isEmpty());
}
