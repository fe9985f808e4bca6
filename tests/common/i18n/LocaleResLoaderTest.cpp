/*
 * Tests the loaders that read translation files and pass each context, source and translation to a
 * callback, and the factory that picks a loader by type. Collector joins each triple as
 * "context|source|translation" in arrival order. This lets the table of .tr folders check which
 * files an @include reads, how often, and in which order. Further tests cover path checks, an
 * unreadable file read by an unprivileged user, the properties loader, and the factory's choice.
 */
#include "i18n/LocaleResLoaderFactory.h"
#include "i18n/LocaleResLoaderPropFile.h"
#include "i18n/LocaleResLoaderTrFile.h"

#include "ForkedChild.h"
#include "I18nFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using nimbral::gen::Result;
using nimbral::i18n::internal::ILocaleResLoader;
using nimbral::i18n::internal::ILocaleResLoaderCallback;
using nimbral::i18n::internal::LocaleResLoaderFactory;
using nimbral::i18n::internal::LocaleResLoaderPropFile;
using nimbral::i18n::internal::LocaleResLoaderTrFile;

namespace {

class Collector : public ILocaleResLoaderCallback<char>
{
public:
    void addString(const std::string& context, const std::string& source, const std::string& translation) override
    {
        strings.push_back(context + "|" + source + "|" + translation);
    }
    std::vector<std::string> strings;
};

std::string entry(const std::string& source, const std::string& translation)
{
    // Builds one entry in context C, so entry("a", "A") arrives as "C|a|A".
    return "@begin @context C @src " + source + " @tr " + translation + " @end\n";
}

// A folder of translation files; each case names the file to load and what must arrive, in order.
struct IncludeCase
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // name, text
    std::string load;
    std::vector<std::string> expected;
};

// Lets gtest print a failing case by its name instead of its contents.
void PrintTo(const IncludeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Includes are followed depth-first before a file's own entries: a names b then d, and b names c,
// so c, b and d arrive before a. Within one load, each file is read at most once, whether it is
// named by itself, through a cycle, with spaces around its name, or through sub/.. or ./. Missing,
// empty and folder includes are passed over without failing the load.
const IncludeCase kIncludeCases[] = {
    {"IncludedFirstThenOwnEntries", {{"a.tr", "@include \"b.tr\"\n" + entry("a", "A")}, {"b.tr", entry("b", "B")}},
        "a.tr", {"C|b|B", "C|a|A"}},
    {"IncludesOfIncludesDepthFirst",
        {{"a.tr", "@include \"b.tr\"\n@include \"d.tr\"\n" + entry("a", "A")},
            {"b.tr", "@include \"c.tr\"\n" + entry("b", "B")}, {"c.tr", entry("c", "C")}, {"d.tr", entry("d", "D")}},
        "a.tr", {"C|c|C", "C|b|B", "C|d|D", "C|a|A"}},
    {"SelfIncludeReadOnce", {{"a.tr", "@include \"a.tr\"\n" + entry("a", "A")}}, "a.tr", {"C|a|A"}},
    {"CycleReadOnceEach",
        {{"a.tr", "@include \"b.tr\"\n" + entry("a", "A")}, {"b.tr", "@include \"a.tr\"\n" + entry("b", "B")}}, "a.tr",
        {"C|b|B", "C|a|A"}},
    {"SameFileTwiceReadOnce",
        {{"a.tr", "@include \"b.tr\"\n@include \" b.tr \"\n" + entry("a", "A")}, {"b.tr", entry("b", "B")}}, "a.tr",
        {"C|b|B", "C|a|A"}},
    {"SameFileUnderAnotherNameReadOnce",
        {{"a.tr", "@include \"b.tr\"\n@include \"sub/../b.tr\"\n@include \"./b.tr\"\n" + entry("a", "A")},
            {"b.tr", entry("b", "B")}},
        "a.tr", {"C|b|B", "C|a|A"}},
    {"MissingEmptyAndFolderIncludesIgnored",
        {{"a.tr", "@include \"missing.tr\"\n@include \"\"\n@include \"sub\"\n" + entry("a", "A")},
            {"sub/x.tr", entry("x", "X")}},
        "a.tr", {"C|a|A"}},
    {"IncludesResolveInTheFolderOfTheFile",
        {{"sub/a.tr", "@include \"b.tr\"\n" + entry("a", "A")}, {"sub/b.tr", entry("b", "B")},
            {"b.tr", entry("wrong", "W")}},
        "sub/a.tr", {"C|b|B", "C|a|A"}},
    // Every include, one in a subfolder's file too, is resolved in the folder of the file loaded, never in that of the
    // file that names it.
    {"NestedIncludeResolvesInTheFolderOfTheFileLoaded",
        {{"a.tr", "@include \"sub/b.tr\"\n" + entry("a", "A")}, {"sub/b.tr", "@include \"c.tr\"\n" + entry("b", "B")},
            {"c.tr", entry("top", "T")}, {"sub/c.tr", entry("nested", "N")}},
        "a.tr", {"C|top|T", "C|b|B", "C|a|A"}},
    {"IncludesLeavingTheFolderRefused",
        {{"lang/a.tr", "@include \"../secret.tr\"\n@include \"/etc/passwd\"\n" + entry("a", "A")},
            {"secret.tr", entry("s", "S")}},
        "lang/a.tr", {"C|a|A"}},
    {"EscapesAndCommentsThroughAFile",
        {{"a.tr",
            "\xEF\xBB\xBF# comment\n@begin\n @context CMainWindow\n @src \"Open\\n\"\n @tr \"\xC3\x96"
            "ffnen\\n\"\n@end\n"
            "garbage @begin @src x @end\n"
                + entry("y", "Y")}},
        "a.tr",
        {"CMainWindow|Open\n|\xC3\x96"
         "ffnen\n",
            "C|y|Y"}},
};

class IncludeCases : public testing::TestWithParam<IncludeCase>
{
};

} // namespace

TEST_P(IncludeCases, DeliversStringsDepthFirst)
{
    // Each file's folder is created first; for a top-level name, the cut at the last slash gives
    // the temporary folder itself.
    i18ntest::TempDir dir;
    for (const auto& [name, text] : GetParam().files) {
        std::string path = dir / name;
        i18ntest::makeDirs(path.substr(0, path.rfind('/')));
        i18ntest::writeFile(path, text);
    }
    LocaleResLoaderTrFile<char> loader;
    Collector collector;
    EXPECT_EQ(loader.load(dir / GetParam().load, &collector), (Result{0, 0}));
    EXPECT_EQ(collector.strings, GetParam().expected);
}

// The name field becomes each case's test name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, IncludeCases, testing::ValuesIn(kIncludeCases),
    [](const testing::TestParamInfo<IncludeCase>& info) { return info.param.name; });

TEST(LocaleResLoaderTrFileTest, PathChecks)
{
    i18ntest::TempDir dir;
    i18ntest::writeFile(dir / "a.tr", entry("a", "A"));
    LocaleResLoaderTrFile<char> loader;
    Collector collector;
    // A blank path, a missing file, a folder and a device each fail without delivering a string.
    EXPECT_EQ(loader.load("   ", &collector), (Result{5, 40}));
    EXPECT_EQ(loader.load(dir / "missing.tr", &collector), (Result{5, 41}));
    EXPECT_EQ(loader.load(dir.path(), &collector), (Result{5, 41}));
    EXPECT_EQ(loader.load("/dev/zero", &collector), (Result{5, 41})) << "a device is never read";
    EXPECT_TRUE(collector.strings.empty());

    // The surrounding spaces and line feed are trimmed from the path. A second load of the same
    // file delivers its string again, since the read-once rule holds only within one load.
    EXPECT_EQ(loader.load("  " + (dir / "a.tr") + "\n", &collector), (Result{0, 0})) << "the path is trimmed";
    EXPECT_EQ(loader.load(dir / "a.tr", &collector), (Result{0, 0}));
    EXPECT_EQ(collector.strings, (std::vector<std::string>{"C|a|A", "C|a|A"})) << "every load reads afresh";
}

TEST(LocaleResLoaderTrFileTest, UnreadableFileGivesTheStreamFailure)
{
    i18ntest::TempDir dir;
    i18ntest::writeFile(dir / "a.tr", entry("a", "A"));
    // With all permissions removed, the open is expected to fail with {5,42}. load turns any other
    // result into text so a child process can hand it back.
    ASSERT_EQ(::chmod((dir / "a.tr").c_str(), 0), 0);
    auto const load = [&dir]() -> std::string {
        LocaleResLoaderTrFile<char> loader;
        Collector collector;
        Result const r = loader.load(dir / "a.tr", &collector);
        return r == Result{5, 42} ? std::string() : "load gave " + nimbral::gen::toString(r);
    };
    // When no switch to another user is possible, the load runs in this process.
    if (!qvtest::canSwitchUser()) {
        EXPECT_EQ(load(), "");
        return;
    }
    // Permissions do not stop the superuser: the file is read by an ordinary user.
    ASSERT_EQ(::chown(dir.path().c_str(), qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid), 0);
    // The load runs in a child as the ordinary user, and finished shows the child ran to its end
    // before its text is compared.
    qvtest::SChildAnswer const answer = qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, load);
    ASSERT_TRUE(answer.finished);
    EXPECT_EQ(answer.text, "");
}

TEST(LocaleResLoaderPropFileTest, KeysBecomeSourcesWithAnEmptyContext)
{
    i18ntest::TempDir dir;
    i18ntest::writeFile(dir / "fr.properties", "# comment\nOpen=Ouvrir\nSave = Enregistrer\n");
    LocaleResLoaderPropFile<char> loader;
    Collector collector;
    EXPECT_EQ(loader.load(dir / "fr.properties", &collector), (Result{0, 0}));
    // Each key becomes a source with an empty context, so every string starts with "|", and the
    // spaces around = are dropped.
    EXPECT_EQ(collector.strings, (std::vector<std::string>{"|Open|Ouvrir", "|Save|Enregistrer"}));
    EXPECT_EQ(loader.load(dir / "missing.properties", &collector), (Result{5, 41}));
    EXPECT_EQ(loader.load("/dev/zero", &collector), (Result{5, 41}));
}

TEST(LocaleResLoaderFactoryTest, TypeOneGivesThePropertiesLoader)
{
    LocaleResLoaderFactory<char> factory;
    // A null out pointer fails. Of types 1, 16, 32, 0 and 99, only 1 gives the properties loader
    // and every other gives the .tr loader. The caller owns and deletes what is created.
    EXPECT_EQ(factory.create(nullptr, 16), (Result{5, 6}));
    for (int type : {1, 16, 32, 0, 99}) {
        ILocaleResLoader<char>* created = nullptr;
        ASSERT_EQ(factory.create(&created, type), (Result{0, 0}));
        std::unique_ptr<ILocaleResLoader<char>> owned(created);
        EXPECT_EQ(dynamic_cast<LocaleResLoaderPropFile<char>*>(created) != nullptr, type == 1) << type;
        EXPECT_EQ(dynamic_cast<LocaleResLoaderTrFile<char>*>(created) != nullptr, type != 1) << type;
    }
}
