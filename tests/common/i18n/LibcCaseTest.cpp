// Built without sanitizers (CMakeLists.txt beside it): AddressSanitizer puts its own strcasecmp and strncasecmp, which
// compare by ASCII alone, in place of the C library's, and a return to them would go unseen there. Here the C
// library's own functions answer, and under a Turkish locale they do not take 'I' and 'i' for each other's case.

#include "i18n/FindLocale.h"
#include "i18n/StrBundleTrMgr.h"
#include "tables/LocaleTable.h"

#include "ScopedProcessLocale.h"
#include "TurkishLookups.h"

#include <gtest/gtest.h>

using nimbral::i18n::internal::findLocale;
using nimbral::i18n::internal::Locale;
using nimbral::i18n::internal::StrBundleTrMgr;

// Start-up fills the bundle before Qt gives the process the user's locale, and every text is looked up after it: the
// bundle's order must be the same under both.
TEST(CLibraryUnderATurkishLocale, ABundleFilledBeforeFindsEveryText)
{
    StrBundleTrMgr<char> manager(nullptr, nullptr);
    {
        qvtest::ScopedProcessLocale const start("C");
        ASSERT_TRUE(start.isSet());
        manager.addString("CAboutDialog", "About",
            "\xC3\x9C"
            "ber");
        manager.addString("CMainWindow", "Help", "Hilfe");
        manager.addString("CAlgInfoDialog", "Information about algorithms", "Informationen zu den Algorithmen");
        manager.addString("CMainWindow", "Input folder", "Eingabeordner");
        manager.addString("CMainWindow", "Key size", "Schl\xC3\xBCssell\xC3\xA4nge");
        manager.addString("CMainWindow", "Open",
            "\xC3\x96"
            "ffnen");
    }

    qvtest::ScopedProcessLocale const turkish(qvtest::kTurkishLocale);
    ASSERT_TRUE(turkish.isSet()) << qvtest::kMissingTurkishLocale;
    for (auto const& lookup : i18ntest::kLookupsUnderTurkish)
        EXPECT_EQ(manager.translate(lookup.context, lookup.source), lookup.expected) << lookup.source;
}

// The language and country codes of the user's choice, as the settings and the translation list write them.
TEST(CLibraryUnderATurkishLocale, LocaleCodesAreFoundInEitherCase)
{
    qvtest::ScopedProcessLocale const turkish(qvtest::kTurkishLocale);
    ASSERT_TRUE(turkish.isSet()) << qvtest::kMissingTurkishLocale;
    struct
    {
        char const* language;
        char const* country;
        unsigned lcid;
    } const rows[] = {
        {"IT", "it", 1040},
        {"it", "IT", 1040},
        {"ID", "id", 1057},
        {"TR", "tr", 1055},
        {"tr", "TR", 1055},
    };
    for (auto const& row : rows) {
        Locale<char> found = nimbral::i18n::internal::kDefaultLocale;
        EXPECT_TRUE(findLocale(found, row.language, row.country)) << row.language << "-" << row.country;
        EXPECT_EQ(found.lcid, row.lcid) << row.language << "-" << row.country;
    }
}
