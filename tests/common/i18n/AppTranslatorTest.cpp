/*
 * Tests MyTranslator, a Qt translator that answers from the process-wide translation manager,
 * reached through AppTrMgr::instance cast to StrBundleTrMgr<char>. The manager is shared by every
 * test in the process, so tests that add strings or choose a language clear or restore it at the
 * end. Cases cover direct lookups, lookups through an installed translator, Qt's own texts after a
 * language switch, and one instance seen from many threads.
 */
#include "i18n/AppTranslator.h"
#include "i18n/I18nTrMgr.h"
#include "i18n/SelectedLanguage.h"
#include "i18n/StrBundleTrMgr.h"

#include "I18nFixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>

#include <thread>
#include <vector>

using nimbral::i18n::internal::AppTrMgr;
using nimbral::i18n::internal::StrBundleTrMgr;

namespace {

// Gives the shared manager as its concrete type so tests can add strings and set a bundle name.
StrBundleTrMgr<char>& manager()
{
    auto* concrete = dynamic_cast<StrBundleTrMgr<char>*>(AppTrMgr::instance());
    EXPECT_NE(concrete, nullptr);
    return *concrete;
}

} // namespace

TEST(AppTranslatorTest, AnswersFromTheManager)
{
    // Cleared first, so strings left by another test cannot answer here.
    manager().clear();
    manager().addString("CMainWindow", "Encrypt", "Verschl\xC3\xBCsseln");
    manager().addString("CMainWindow", "Empty", "");
    manager().addString("CMainWindow", "Cut", std::string("ab\0cd", 5));
    MyTranslator translator;
    EXPECT_FALSE(translator.isEmpty());
    EXPECT_EQ(translator.translate("CMainWindow", "Encrypt"), QString::fromUtf8("Verschl\xC3\xBCsseln"));
    EXPECT_EQ(translator.translate("CMainWindow", "Encrypt", "menu", 3), QString::fromUtf8("Verschl\xC3\xBCsseln"))
        << "disambiguation and count change nothing";
    // An unknown source and an empty translation both fall back to the source text. The
    // translation is cut at its first NUL, and a null source gives an empty but non-null string.
    EXPECT_EQ(translator.translate("CMainWindow", "Decrypt"), QStringLiteral("Decrypt"));
    EXPECT_EQ(translator.translate("CMainWindow", "Empty"), QStringLiteral("Empty"));
    EXPECT_EQ(translator.translate("CMainWindow", "Cut"), QStringLiteral("ab")) << "cut at a NUL byte";
    QString none = translator.translate("CMainWindow", nullptr);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.isNull());
    manager().clear();
}

TEST(AppTranslatorTest, InstalledTranslatorServesQt)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    MyTranslator translator;
    // The application object exists before installTranslator. The string added under context "*"
    // then answers a lookup in CMainWindow.
    QCoreApplication app(argc, argv);
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    manager().addString("*", "Open", "Ouvrir");
    EXPECT_EQ(QCoreApplication::translate("CMainWindow", "Open"), QStringLiteral("Ouvrir"));
    QCoreApplication::removeTranslator(&translator);
    manager().clear();
}

// Qt's own texts (here a standard button and a file dialog's button) come from the manager like every other text,
// after a switch to German too: in the words of the program's files where they have them, else in their English
// source form.
TEST(AppTranslatorTest, QtTextsComeFromTheManagerAlone)
{
    // The fake bundle lists one German locale whose file holds a single entry, and selecting de-DE
    // loads it. Cancel and &Open have no entry, so they come back in their source form.
    i18ntest::FakeBundle const bundle("Quorvane");
    i18ntest::writeFile(bundle.listPath(), "<locales><locale language='de' country='DE' file='de.tr'/></locales>");
    i18ntest::writeFile(bundle.language("de.tr"), "@begin @context QPlatformTheme @src &Yes @tr &Ja @end\n");
    manager().setBundleName(bundle.name());
    ASSERT_EQ(nimbral::i18n::selectLanguage("de", "DE"), (nimbral::gen::Result{0, 0}));

    MyTranslator translator;
    EXPECT_EQ(translator.translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
    EXPECT_EQ(translator.translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    EXPECT_EQ(translator.translate("QFileDialog", "&Open"), QStringLiteral("&Open"));

    // English and an empty bundle name are restored, so later tests see the default language.
    nimbral::i18n::selectLanguage("en", "US");
    manager().setBundleName("");
}

TEST(AppTranslatorTest, OneManagerForAllThreads)
{
    std::vector<std::thread> threads;
    // Eight threads each store the instance they see; every one must match the main thread's.
    std::vector<const void*> seen(8);
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = AppTrMgr::instance(); });
    for (std::thread& t : threads)
        t.join();
    for (const void* p : seen)
        EXPECT_EQ(p, AppTrMgr::instance());
}
