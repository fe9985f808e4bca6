/*
 * Checks the char string-bundle translation manager. The lookup table adds strings straight into a
 * fresh manager and checks that translate falls back from the asked context to the "*" context and
 * then to the empty context. Other tests cover the cap on source texts and the locale table
 * search. The LanguageSwitch fixture writes a list file and .tr files into a fake bundle and
 * points the manager at it by name. Its tests then drive setLocale, translationAt and
 * setBundleName, including with a loader that fails midway and with reader threads running during
 * switches.
 */
#include "i18n/StrBundleTrMgr.h"
#include "i18n/FindLocale.h"
#include "i18n/LocaleResLoaderFactory.h"
#include "i18n/TranslationListLoader.h"
#include "tables/LocaleTable.h"

#include "I18nFixtures.h"
#include "ScopedProcessLocale.h"
#include "TurkishLookups.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using nimbral::gen::Result;
using nimbral::i18n::internal::findLocale;
using nimbral::i18n::internal::Locale;
using nimbral::i18n::internal::LocaleResLoaderFactory;
using nimbral::i18n::internal::StrBundleTrMgr;
using nimbral::i18n::internal::Translation;
using nimbral::i18n::internal::TranslationListLoaderFactory;

namespace {

using Manager = StrBundleTrMgr<char>;

// Gives every test its own manager built with the program's list and file loader factories, so
// strings and locales added in one test never reach another.
std::unique_ptr<Manager> makeManager()
{
    return std::make_unique<Manager>(new TranslationListLoaderFactory<char>(), new LocaleResLoaderFactory<char>());
}

// One table row: strings are added in the listed order, then one translate call must return
// expected.
struct LookupCase
{
    const char* name;
    std::vector<std::array<const char*, 3>> strings; // context, source, translation
    // Null and empty are separate cases in the table, so both must be handled.
    const char* context;
    const char* source;
    std::string expected;
};

// Makes gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.name;
}

// Lookups try the asked context, then "*", then the empty context, and return the source itself if
// none matches. For example, with "*" giving W and "" giving E, asking COptionsDialog yields W
// while asking "" yields E. Contexts and sources match ignoring case, so a later add that differs
// only in case replaces the earlier translation. A stored empty translation is returned as empty,
// and a null source yields an empty string.
const LookupCase kLookups[] = {
    {"WildcardServesNamedContext", {{"*", "Open", "Ouvrir"}}, "CMainWindow", "Open", "Ouvrir"},
    {"WildcardServesNoContext", {{"*", "Open", "Ouvrir"}}, "", "Open", "Ouvrir"},
    {"WildcardServesNullContext", {{"*", "Open", "Ouvrir"}}, nullptr, "Open", "Ouvrir"},
    {"NamedContextDoesNotServeEmpty", {{"CMainWindow", "Open", "Ouvrir"}}, "", "Open", "Open"},
    {"NamedContextDoesNotServeNull", {{"CMainWindow", "Open", "Ouvrir"}}, nullptr, "Open", "Open"},
    {"NamedContextDoesNotServeOther", {{"CMainWindow", "Open", "Ouvrir"}}, "COptionsDialog", "Open", "Open"},
    {"WildcardBeforeEmptyForNamed", {{"*", "Open", "W"}, {"", "Open", "E"}}, "COptionsDialog", "Open", "W"},
    {"EmptyContextOwnEntry", {{"*", "Open", "W"}, {"", "Open", "E"}}, "", "Open", "E"},
    {"EmptyIsLastResortForNamed", {{"", "Open", "E"}}, "CMainWindow", "Open", "E"},
    {"OwnContextFirst", {{"*", "Open", "W"}, {"CMainWindow", "Open", "M"}}, "CMainWindow", "Open", "M"},
    {"CaseIgnored", {{"CMainWindow", "Open File", "Ouvrir"}}, "cmainwindow", "OPEN FILE", "Ouvrir"},
    {"LastTranslationWins", {{"C", "Open", "first"}, {"c", "open", "second"}}, "C", "Open", "second"},
    {"StoredEmptyTranslation", {{"C", "Open", ""}}, "C", "Open", ""},
    {"EmptySourceWithoutEntry", {{"C", "Open", "x"}}, "C", "", ""},
    {"EmptySourceWithEntry", {{"C", "", "x"}}, "C", "", "x"},
    {"NullSource", {{"C", "Open", "x"}}, "C", nullptr, ""},
    {"EmptyBundle", {}, "C", "Open", "Open"},
};

// Empty fixture; TEST_P needs a class to carry LookupCase as its parameter.
class Lookups : public testing::TestWithParam<LookupCase>
{
};

} // namespace

// The bundle is built from the row's strings alone, so each expected value depends only on that
// row.
TEST_P(Lookups, FindsContextThenWildcardThenEmpty)
{
    auto manager = makeManager();
    for (const auto& s : GetParam().strings)
        manager->addString(s[0], s[1], s[2]);
    EXPECT_EQ(manager->translate(GetParam().context, GetParam().source), GetParam().expected);
}

// Each case's name becomes the test name, so names must stay unique and be valid identifiers.
INSTANTIATE_TEST_SUITE_P(Bundle, Lookups, testing::ValuesIn(kLookups),
    [](const testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

// A new source text beyond kMaxSourceTexts is dropped, but a new context for an existing source is
// still stored.
TEST(StrBundleTrMgrTest, SourceTextLimit)
{
    auto manager = makeManager();
    // Fills the bundle with distinct sources "s0", "s1" and so on up to the cap, all in the empty
    // context.
    for (std::size_t i = 0; i < Manager::kMaxSourceTexts; ++i)
        manager->addString("", "s" + std::to_string(i), "t");
    // This source is new, so it is refused; the size stays at the cap and translate falls back to
    // the source text.
    manager->addString("", "one more", "x");
    EXPECT_EQ(manager->bundleSize(), Manager::kMaxSourceTexts);
    EXPECT_EQ(manager->translate("", "one more"), "one more");
    // "s0" already exists, so adding context "C" creates no new source text and passes the cap.
    manager->addString("C", "s0", "context added");
    EXPECT_EQ(manager->translate("C", "s0"), "context added");
}

// With no factories, loading a list or switching must return the failure result rather than use a
// null factory.
TEST(StrBundleTrMgrTest, MissingFactories)
{
    Manager manager(nullptr, nullptr);
    std::vector<Translation<char>> list;
    EXPECT_EQ(manager.setLocale("en", "US", true), (Result{5, 630}));
    EXPECT_EQ(manager.loadTranslationList(list), (Result{5, 630}));
}

// findLocale scans the table in order and copies the first matching row into row, matching
// language and country or script ignoring case.
TEST(StrBundleTrMgrTest, FindLocaleFollowsTableOrder)
{
    Locale<char> row = nimbral::i18n::internal::kDefaultLocale;
    // An empty country matches the first row of the language; the table order puts en-AU first.
    ASSERT_TRUE(findLocale(row, "en", ""));
    EXPECT_EQ(row.tag, "en-AU");
    ASSERT_TRUE(findLocale(row, "EN", "us"));
    EXPECT_EQ(row.lcid, 1033u);
    ASSERT_TRUE(findLocale(row, "sr", "BA"));
    EXPECT_EQ(row.lcid, 7194u);
    // The second argument may be a script code, not only a country.
    ASSERT_TRUE(findLocale(row, "ZH", "HANS"));
    EXPECT_EQ(row.lcid, 4u);
    // No row pairs zh with CN, so the call returns false and row keeps the lcid from the previous
    // match.
    EXPECT_FALSE(findLocale(row, "zh", "CN"));
    EXPECT_EQ(row.lcid, 4u) << "a failed lookup leaves the row alone";
}

// A bundle beside the test program's own bundle folder with German and French translations, an Italian entry whose
// file is missing, and an entry for a locale the table does not know.
class LanguageSwitch : public testing::Test
{
protected:
    // The bundle name must be set before any setLocale so the manager finds the list file written
    // here.
    void SetUp() override
    {
        writeFiles();
        m_manager->setBundleName(m_bundle.name());
    }

    // Also called again inside tests to restore the fixture's files after a case has replaced or
    // removed the list.
    void writeFiles()
    {
        // Besides de and fr, the list has an entry whose file is missing, one unknown to the
        // table, one with an absolute path and one that climbs out of the folder with "..".
        writeList("<locales>"
                  "<locale displayname='Deutsch' language='de' country='DE' file='de.tr' filetype='translations'/>"
                  "<locale displayname='Fran\xC3\xA7"
                  "ais' language='fr' country='FR' file='fr.tr'/>"
                  "<locale language='it' country='IT' file='missing.tr'/>"
                  "<locale language='xx' country='YY' file='de.tr'/>"
                  "<locale language='es' country='ES' file='/etc/passwd'/>"
                  "<locale language='pt' country='PT' file='../outside.tr'/>"
                  "</locales>");
        // de.tr includes common.tr, so the "*" Cancel entry reaches the bundle only through the
        // include.
        i18ntest::writeFile(m_bundle.language("de.tr"),
            "@include \"common.tr\"\n@begin @context CMainWindow @src Open @tr \xC3\x96"
            "ffnen @end\n");
        i18ntest::writeFile(m_bundle.language("common.tr"), "@begin @context * @src Cancel @tr Abbrechen @end\n");
        i18ntest::writeFile(m_bundle.language("fr.tr"), "@begin @context CMainWindow @src Open @tr Ouvrir @end\n");
        // Written one level above the languages folder, where "../outside.tr" would land; seeing
        // "Outside" in a lookup would mean the entry had been followed.
        i18ntest::writeFile(m_bundle.path() + "/Contents/Resources/outside.tr",
            "@begin @context CMainWindow @src Open @tr Outside @end\n");
    }

    void writeList(const std::string& xml) { i18ntest::writeFile(m_bundle.listPath(), xml); }

    // translationAt fills entry for index i and returns false past the end, which ends the loop.
    std::vector<std::string> listedLanguages()
    {
        std::vector<std::string> languages;
        Translation<char> entry;
        for (int i = 0; m_manager->translationAt(entry, i); ++i)
            languages.push_back(entry.language + "-" + entry.country);
        return languages;
    }

    // Declared before m_manager, so the bundle exists before the manager is made.
    i18ntest::FakeBundle m_bundle{"Quorvane"};
    std::unique_ptr<Manager> m_manager = makeManager();
};

TEST_F(LanguageSwitch, TextsFollowTheLanguage)
{
    // The German file and its included common file both load, so both lookups below hit.
    ASSERT_EQ(m_manager->setLocale("de", "DE", true), (Result{0, 0}));
    EXPECT_EQ(m_manager->translate("CMainWindow", "Open"),
        "\xC3\x96"
        "ffnen");
    EXPECT_EQ(m_manager->translate("COptionsDialog", "Cancel"), "Abbrechen") << "from the included file";
    EXPECT_EQ(m_manager->language(), "de");
    // Six entries come from the list file and en-US is appended after them because the list has no
    // English entry.
    EXPECT_EQ(
        listedLanguages(), (std::vector<std::string>{"de-DE", "fr-FR", "it-IT", "xx-YY", "es-ES", "pt-PT", "en-US"}))
        << "the list gains the English entry at its end";

    // Language and country given in swapped case still select fr-FR; country() then returns the
    // text as passed, "fr".
    ASSERT_EQ(m_manager->setLocale("FR", "fr", true), (Result{0, 0}));
    EXPECT_EQ(m_manager->translate("CMainWindow", "Open"), "Ouvrir");
    EXPECT_EQ(m_manager->translate("COptionsDialog", "Cancel"), "Cancel") << "nothing of German is left";
    EXPECT_EQ(m_manager->country(), "fr");
}

// A switch empties the bundle and the list first and takes the new language whatever happens next: a language without a
// file that loads shows the source texts and is no failure; a list that cannot be read is, and leaves the list empty.
// Entries that name a file outside the languages folder are never read.
TEST_F(LanguageSwitch, ASwitchThatLoadsNothingShowsTheSourceTexts)
{
    // Each row: the locale to switch to, how to change the list first, the expected result and the
    // expected list length after the switch.
    const struct
    {
        const char* name;
        const char* language;
        const char* country;
        const char* list; // replaces the list; "" removes it; nullptr keeps the fixture's
        Result result;
        int listed;
    } cases[] = {
        {"file missing", "it", "IT", nullptr, {0, 0}, 7},
        {"locale not in the table", "xx", "YY", nullptr, {0, 0}, 7},
        {"absolute file", "es", "ES", nullptr, {0, 0}, 7},
        {"file outside the folder", "pt", "PT", nullptr, {0, 0}, 7},
        {"language not listed", "ru", "RU", nullptr, {0, 0}, 7},
        {"country not listed", "de", "AT", nullptr, {0, 0}, 7},
        {"list broken", "de", "DE", "<locales><locale language='de'", {5, 22112}, 0},
        {"list missing", "de", "DE", "", {5, 41}, 0},
        {"list missing, English", "en", "US", "", {5, 41}, 0},
    };
    // Each case starts from loaded French, so an empty bundle afterwards proves the switch cleared
    // it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFiles();
        ASSERT_EQ(m_manager->setLocale("fr", "FR", true), (Result{0, 0}));
        ASSERT_EQ(m_manager->translate("CMainWindow", "Open"), "Ouvrir");
        // A non-empty list text overwrites the list, an empty one deletes the file, and null
        // leaves the fixture's list as it is.
        if (c.list != nullptr && *c.list != '\0')
            writeList(c.list);
        else if (c.list != nullptr)
            std::filesystem::remove(m_bundle.listPath());

        // The bundle is empty in every case; the list has 7 entries when it could be read and 0
        // when it could not.
        EXPECT_EQ(m_manager->setLocale(c.language, c.country, true), c.result);
        EXPECT_EQ(m_manager->bundleSize(), 0u);
        EXPECT_EQ(m_manager->translate("CMainWindow", "Open"), "Open");
        EXPECT_EQ(m_manager->translationCount(), c.listed);
        // The requested language and country are kept even when the switch fails.
        EXPECT_EQ(m_manager->language(), c.language);
        EXPECT_EQ(m_manager->country(), c.country);
    }
}

// Start-up reads the language before Qt gives the process the user's locale, and every text is looked up after it.
// Under a Turkish locale the C library parts 'I' from 'i': texts, language codes and file types are found all the same.
TEST_F(LanguageSwitch, NothingIsLostUnderATurkishLocale)
{
    // File types in upper and mixed case must still be read as translations.
    writeList("<locales><locale language='de' country='DE' file='de.tr' filetype='TRANSLATIONS'/>"
              "<locale language='it' country='IT' file='it.tr' filetype='Translations'/></locales>");
    i18ntest::writeFile(m_bundle.language("de.tr"),
        "@begin @context CAboutDialog @src About @tr \"\xC3\x9C"
        "ber\" @end\n"
        "@begin @context CMainWindow @src Help @tr Hilfe @end\n"
        "@begin @context CAlgInfoDialog @src \"Information about algorithms\" @tr \"Informationen zu den Algorithmen\" "
        "@end\n"
        "@begin @context CMainWindow @src \"Input folder\" @tr Eingabeordner @end\n"
        "@begin @context CMainWindow @src \"Key size\" @tr Schl\xC3\xBCssell\xC3\xA4nge @end\n"
        "@begin @context CMainWindow @src Open @tr \xC3\x96"
        "ffnen @end\n");
    i18ntest::writeFile(m_bundle.language("it.tr"), "@begin @context CMainWindow @src Open @tr Apri @end\n");
    // The switch happens before the Turkish locale is set, as at start-up; only the lookups below
    // run under it.
    ASSERT_EQ(m_manager->setLocale("de", "DE", true), (Result{0, 0}));

    // isSet is false when the system lacks the locale; the test then fails with a message instead
    // of passing without a Turkish locale in effect.
    qvtest::ScopedProcessLocale const turkish(qvtest::kTurkishLocale);
    ASSERT_TRUE(turkish.isSet()) << qvtest::kMissingTurkishLocale;
    for (const auto& lookup : i18ntest::kLookupsUnderTurkish)
        EXPECT_EQ(m_manager->translate(lookup.context, lookup.source), lookup.expected) << lookup.source;

    std::vector<Translation<char>> list;
    // Three entries: de and it from the file plus the appended en-US.
    ASSERT_EQ(m_manager->loadTranslationList(list), (Result{0, 0}));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].type, Translation<char>::Translations) << "TRANSLATIONS";
    EXPECT_EQ(list[1].type, Translation<char>::Translations) << "Translations";
    Locale<char> row = nimbral::i18n::internal::kDefaultLocale;
    // Mixed-case codes must still find the Italian row under the Turkish locale.
    ASSERT_TRUE(findLocale(row, "IT", "it"));
    EXPECT_EQ(row.lcid, 1040u);
    ASSERT_EQ(m_manager->setLocale("IT", "it", true), (Result{0, 0}));
    EXPECT_EQ(m_manager->translate("CMainWindow", "Open"), "Apri") << "the list's Italian entry, named in other case";
}

namespace {

// A loader that reads files as the program does, except one named "broken.tr": it delivers one string and fails.
class HalfwayLoaderFactory : public nimbral::i18n::internal::ILocaleResLoaderFactory<char>
{
    // Wraps a real loader and passes every other path on to it.
    class Loader : public nimbral::i18n::internal::ILocaleResLoader<char>
    {
    public:
        explicit Loader(ILocaleResLoader<char>* real)
            : m_real(real)
        { }
        Result load(const String& path, nimbral::i18n::internal::ILocaleResLoaderCallback<char>* callback) override
        {
            // Only paths ending in the 9 characters "broken.tr" take the failing branch; shorter
            // paths go to the real loader.
            if (path.size() < 9 || path.compare(path.size() - 9, 9, "broken.tr") != 0)
                return m_real->load(path, callback);
            // One string is delivered before the failure, so the manager sees partial content
            // followed by an error.
            callback->addString("*", "Cancel", "Abbrechen");
            return {5, 45};
        }

    private:
        std::unique_ptr<ILocaleResLoader<char>> m_real;
    };

public:
    // Builds the real loader first and wraps it only if that succeeded; on failure out is left as
    // it was and the real result is returned.
    Result create(nimbral::i18n::internal::ILocaleResLoader<char>** out, int type) override
    {
        nimbral::i18n::internal::ILocaleResLoader<char>* real = nullptr;
        Result result = LocaleResLoaderFactory<char>().create(&real, type);
        if (!result.isSet())
            *out = new Loader(real);
        return result;
    }
};

} // namespace

// The strings a file delivered before it failed stay, and the next entry of the language is still tried.
TEST_F(LanguageSwitch, AFileThatFailsHalfwayKeepsWhatItDelivered)
{
    // Two entries for the same locale: the first fails halfway, the second names the French file.
    writeList("<locales>"
              "<locale language='de' country='DE' file='broken.tr'/>"
              "<locale language='de' country='DE' file='fr.tr'/>"
              "</locales>");
    // The file must exist, but its content is never read; the fake loader supplies the string.
    i18ntest::writeFile(m_bundle.language("broken.tr"), "");
    Manager manager(new TranslationListLoaderFactory<char>(), new HalfwayLoaderFactory());
    manager.setBundleName(m_bundle.name());
    // The switch still reports success although one file failed.
    ASSERT_EQ(manager.setLocale("de", "DE", true), (Result{0, 0}));
    EXPECT_EQ(manager.translate("COptionsDialog", "Cancel"), "Abbrechen");
    EXPECT_EQ(manager.translate("CMainWindow", "Open"), "Ouvrir") << "the next entry loaded";
}

// EN-us matches English ignoring case, so no en-US entry is appended and the list stays at one.
TEST_F(LanguageSwitch, ListWithEnglishInOtherCaseGainsNoEntry)
{
    writeList("<locales><locale displayname='E' language='EN' country='us'/></locales>");
    std::vector<Translation<char>> list;
    ASSERT_EQ(m_manager->loadTranslationList(list), (Result{0, 0}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].displayName, "E");
    EXPECT_EQ(m_manager->translationCount(), 1);
    Translation<char> entry;
    // Indexes below zero and at the count are both out of range.
    EXPECT_FALSE(m_manager->translationAt(entry, -1));
    EXPECT_FALSE(m_manager->translationAt(entry, 1));
}

// A non-forced switch to the locale already loaded keeps the bundle; a forced one reads the files
// again.
TEST_F(LanguageSwitch, NotForcedSwitchReloadsOnlyWhenNeeded)
{
    ASSERT_EQ(m_manager->setLocale("fr", "FR", true), (Result{0, 0}));
    i18ntest::writeFile(m_bundle.language("fr.tr"), "@begin @context CMainWindow @src Open @tr Ouvrir2 @end\n");
    // The file has changed on disk, but the unforced switch must not reread it.
    ASSERT_EQ(m_manager->setLocale("fr", "FR", false), (Result{0, 0}));
    EXPECT_EQ(m_manager->translate("CMainWindow", "Open"), "Ouvrir") << "loaded already, not read again";
    ASSERT_EQ(m_manager->setLocale("fr", "FR", true), (Result{0, 0}));
    EXPECT_EQ(m_manager->translate("CMainWindow", "Open"), "Ouvrir2");
}

// A bundle name that differs only in case keeps everything, including the stored spelling; a
// different name empties the bundle and list but keeps the language.
TEST_F(LanguageSwitch, BundleNameChanges)
{
    ASSERT_EQ(m_manager->setLocale("fr", "FR", true), (Result{0, 0}));
    std::string shouted = m_bundle.name();
    for (char& c : shouted)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(m_manager->setBundleName(shouted), (Result{0, 0}));
    EXPECT_EQ(m_manager->bundleSize(), 1u) << "the same name in other case keeps the bundle";
    EXPECT_EQ(m_manager->bundleName(), m_bundle.name());
    EXPECT_EQ(m_manager->setBundleName(m_bundle.name() + "-other"), (Result{0, 0}));
    EXPECT_EQ(m_manager->bundleSize(), 0u);
    EXPECT_EQ(m_manager->translationCount(), 0);
    EXPECT_EQ(m_manager->language(), "fr");
    // The renamed bundle has no list file, so the forced switch fails with the missing-list
    // result.
    EXPECT_EQ(m_manager->setLocale("fr", "FR", true), (Result{5, 41})) << "the other bundle has no languages";
}

// Readers on other threads see a translation of either language or the source text while it switches, never
// anything else, and the list stays readable.
TEST_F(LanguageSwitch, TranslateWhileSwitching)
{
    // Readers start with French loaded, so their first lookups already see a translation.
    ASSERT_EQ(m_manager->setLocale("fr", "FR", true), (Result{0, 0}));
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    // Three readers loop until done, each counting any text other than French, German or the
    // source.
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!done) {
                std::string text = m_manager->translate("CMainWindow", "Open");
                if (text != "Ouvrir" && text != "Open"
                    && text
                        != "\xC3\x96"
                           "ffnen")
                    ++wrong;
                Translation<char> entry;
                // The result is ignored; the call runs only to read the list while it is being
                // replaced.
                m_manager->translationAt(entry, 0);
            }
        });
    }
    // Each of the 50 rounds switches to German or French in turn, then to Italian, whose file is
    // missing, so readers also see the source text.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(m_manager->setLocale(i % 2 ? "fr" : "de", i % 2 ? "FR" : "DE", true), (Result{0, 0}));
        EXPECT_EQ(m_manager->setLocale("it", "IT", true), (Result{0, 0}));
    }
    done = true;
    for (std::thread& t : readers)
        t.join();
    // Any count above zero means a reader saw a partly built bundle.
    EXPECT_EQ(wrong, 0);
}
