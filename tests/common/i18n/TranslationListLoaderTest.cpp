/*
 * Checks the XML loader that reads locale records from a list file, and the factory that makes it.
 * Each table case writes a file into a temporary folder, loads it and renders the records with
 * describe, so one string shows the type, language, country and file of every record kept. Further
 * tests cover every field, paths that are not regular files, that each load replaces the last one,
 * and the list shipped with the program.
 */
#include "i18n/TranslationListLoader.h"

#include "I18nFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/socket.h>
#include <sys/un.h>

using nimbral::gen::Result;
using nimbral::i18n::internal::ITranslationListLoader;
using nimbral::i18n::internal::Translation;
using nimbral::i18n::internal::TranslationListLoaderFactory;
using nimbral::i18n::internal::TranslationListLoaderXml;

namespace {

// "type:language-country:file" per record, "|" between records.
std::string describe(const std::vector<Translation<char>>& list)
{
    // A record with type 16, language de, country DE and file de.tr gives "16:de-DE:de.tr"; an
    // empty list gives "".
    std::string text;
    for (const Translation<char>& t : list) {
        if (!text.empty())
            text += "|";
        text += std::to_string(t.type) + ":" + t.language + "-" + t.country + ":" + t.file;
    }
    return text;
}

struct ListCase
{
    const char* name;
    std::string xml;
    Result result;
    std::string records;
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

// After trimming and ignoring case, yes, 1, OK, true and the other listed words drop a record; any
// other disabled value keeps it. filetype maps translations to 16, properties to 1 and dll to 32,
// and an unknown or missing type to 0. Only locale elements directly inside a top-level locales
// element count. A byte order mark is skipped, while broken XML or bad UTF-8 give their own
// failure and no records.
const ListCase kCases[] = {
    {"DisabledYesIsSkipped",
        "<locales><locale language='de' country='DE' file='de.tr' filetype='translations'/>"
        "<locale language='fr' country='FR' disabled=' Yes '/>"
        "<locale language='it' country='IT' filetype='properties'/></locales>",
        {0, 0}, "16:de-DE:de.tr|1:it-IT:"},
    {"OtherDisabledWordsKeepTheEntry",
        "<locales><locale language='a' disabled='no'/><locale language='b' disabled='false'/>"
        "<locale language='c' disabled='0'/><locale language='d' disabled='maybe'/><locale language='e' "
        "disabled=''/></locales>",
        {0, 0}, "0:a-:|0:b-:|0:c-:|0:d-:|0:e-:"},
    {"TrueWordsDisable",
        "<locales><locale language='a' disabled='1'/><locale language='b' disabled='OK'/>"
        "<locale language='c' disabled='ofcouse'/><locale language='d' disabled='TRUE'/></locales>",
        {0, 0}, ""},
    {"FileTypes",
        "<locales><locale filetype='Translations'/><locale filetype='tr'/><locale/><locale filetype=' DLL '/>"
        "<locale filetype='PROPERTIES'/></locales>",
        {0, 0}, "16:-:|0:-:|0:-:|32:-:|1:-:"},
    {"ValuesAreTrimmed", "<locales><locale language=' de\n' country='\tDE ' file='  de.tr  '/></locales>", {0, 0},
        "0:de-DE:de.tr"},
    {"NestedAndNonTopLevelIgnored", "<root><locales><locale language='x'/></locales></root>", {0, 0}, ""},
    {"NestedLocaleIgnored",
        "<locales><locale language='a'><locale language='b'/></locale><other><locale language='c'/></other></locales>",
        {0, 0}, "0:a-:"},
    {"FirstLocalesOnly", "<?xml version='1.0'?><!-- c --><locales><locale language='a'/></locales>", {0, 0}, "0:a-:"},
    {"NoLocales", "<other/>", {0, 0}, ""},
    {"EmptyFile", "", {0, 0}, ""},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF<locales><locale language='a'/></locales>", {0, 0}, "0:a-:"},
    {"NotXml", "<locales><locale></locales>", {5, 22112}, ""},
    {"InvalidUtf8", "<locales><locale language='\xC3('/></locales>", {5, 22120}, ""},
};

class ListCases : public testing::TestWithParam<ListCase>
{
};

} // namespace

// translations copies out whatever the last load kept, so it reflects a failed load too.
TEST_P(ListCases, ReadsEnabledLocalesInDocumentOrder)
{
    i18ntest::TempDir dir;
    std::string path = dir / "app.langs.xml";
    i18ntest::writeFile(path, GetParam().xml);
    TranslationListLoaderXml<char> loader;
    EXPECT_EQ(loader.load("App", path), GetParam().result);
    std::vector<Translation<char>> list;
    loader.translations(list);
    EXPECT_EQ(describe(list), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(Files, ListCases, testing::ValuesIn(kCases),
    [](const testing::TestParamInfo<ListCase>& info) { return info.param.name; });

// The display name bytes come back unchanged, while the description is trimmed like the other
// values.
TEST(TranslationListLoaderTest, AllFieldsAreRead)
{
    i18ntest::TempDir dir;
    i18ntest::writeFile(dir / "l.xml",
        "<locales><locale displayname='Fran\xC3\xA7"
        "ais (France)' language='fr' country='FR' file='fr.tr' "
        "filetype='translations' description=' texts '/></locales>");
    TranslationListLoaderXml<char> loader;
    ASSERT_EQ(loader.load("", dir / "l.xml"), (Result{0, 0}));
    std::vector<Translation<char>> list;
    loader.translations(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].displayName,
        "Fran\xC3\xA7"
        "ais (France)");
    EXPECT_EQ(list[0].description, "texts");
}

// An empty path has its own failure; every other path that is not a readable regular file gets the
// same result as a missing file.
TEST(TranslationListLoaderTest, PathsThatAreNotReadableFiles)
{
    i18ntest::TempDir dir;
    TranslationListLoaderXml<char> loader;
    EXPECT_EQ(loader.load("", ""), (Result{5, 40}));
    EXPECT_EQ(loader.load("", dir / "missing.xml"), (Result{5, 41}));
    EXPECT_EQ(loader.load("", dir.path()), (Result{5, 41})) << "a folder";
    EXPECT_EQ(loader.load("", "/dev/null"), (Result{5, 41})) << "a device";

    std::string socketPath = dir / "s";
    // Binds a Unix socket so a socket file exists at the path; copy leaves the zeroed last byte of
    // sun_path as the terminator.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath.copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(loader.load("", socketPath), (Result{5, 41})) << "a socket";
    ::close(fd);
}

// Loading the same file twice gives one record, not two, and a failed load leaves no records from
// the earlier load.
TEST(TranslationListLoaderTest, EachLoadStartsAfreshAndAFailureLeavesNothing)
{
    i18ntest::TempDir dir;
    i18ntest::writeFile(dir / "good.xml", "<locales><locale language='a'/></locales>");
    i18ntest::writeFile(dir / "bad.xml", "<locales");
    TranslationListLoaderXml<char> loader;
    ASSERT_EQ(loader.load("", dir / "good.xml"), (Result{0, 0}));
    ASSERT_EQ(loader.load("", dir / "good.xml"), (Result{0, 0}));
    std::vector<Translation<char>> list;
    loader.translations(list);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(loader.load("", dir / "bad.xml"), (Result{5, 22112}));
    loader.translations(list);
    EXPECT_TRUE(list.empty());
}

TEST(TranslationListLoaderTest, FactoryMakesXmlLoaders)
{
    TranslationListLoaderFactory<char> factory;
    // A null out pointer is rejected.
    EXPECT_EQ(factory.create(nullptr, 0), (Result{5, 6}));
    ITranslationListLoader<char>* created = nullptr;
    // Any type value, here 7, still yields an XML loader; the caller owns it and frees it through
    // owned.
    ASSERT_EQ(factory.create(&created, 7), (Result{0, 0}));
    std::unique_ptr<ITranslationListLoader<char>> owned(created);
    EXPECT_NE(dynamic_cast<TranslationListLoaderXml<char>*>(created), nullptr);
}

TEST(TranslationListLoaderTest, ShippedListOffersEnglishGermanAndFrench)
{
    TranslationListLoaderXml<char> loader;
    // The shipped list's path comes from the QV_SHIPPED_LANGUAGE_LIST build macro.
    ASSERT_EQ(loader.load("Quorvane", QV_SHIPPED_LANGUAGE_LIST), (Result{0, 0}));
    std::vector<Translation<char>> list;
    loader.translations(list);
    // English is listed first and names no file; German and French name their own .tr files.
    EXPECT_EQ(describe(list), "16:en-US:|16:de-DE:quorvane.de-DE.tr|16:fr-FR:quorvane.fr-FR.tr");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].displayName, "English (United States)");
    EXPECT_EQ(list[1].displayName, "Deutsch (Deutschland)");
    EXPECT_EQ(list[2].displayName,
        "Fran\xC3\xA7"
        "ais (France)")
        << "UTF-8 display names arrive unchanged";
}
