/*
 * Tests CBaseApp through TestApp, a subclass whose product id, parent and version are plain public
 * fields. ScopedHome redirects HOME to a temporary folder, so settings, the data folder and the
 * log path all land there. The locale tests share the process-wide AppTrMgr, which the
 * BaseAppLocale fixture points at a fake bundle. That bundle has a locale list, German and French
 * translation files, and an Italian entry whose file is never written. Listener records each
 * announcement the base sends, and storedLocaleId reads back what the base saved under product 10.
 */
#include "app/BaseApp.h"
#include "app/AppDataDir.h"
#include "file/PathUtils.h"
#include "i18n/I18nTrMgr.h"
#include "logger/LogSender.h"
#include "settings/AppSettings.h"

#include "I18nFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <pwd.h>

using nimbral::CBaseApp;
using nimbral::i18n::internal::AppTrMgr;
using nimbral::i18n::internal::ILocaleCallback;
using nimbral::i18n::internal::Translation;

namespace {

// The base reads these fields through the overrides on each call, so a test can change the version
// or id midway and see the new texts.
class TestApp : public CBaseApp
{
public:
    std::uint64_t id = 10;
    std::uint64_t parent = 0;
    std::uint64_t version[4] = {2, 1, 3, 185};

    std::uint64_t productId() const override { return id; }
    std::uint64_t parentProductId() const override { return parent; }
    void productVersion(
        std::uint64_t& major, std::uint64_t& minor, std::uint64_t& patch, std::uint64_t& build) const override
    {
        major = version[0];
        minor = version[1];
        patch = version[2];
        build = version[3];
    }
};

class Listener : public ILocaleCallback<char>
{
public:
    // Each announcement is kept as "language-country:param", e.g. "de-DE:7", so whole sequences
    // can be compared.
    void onLocaleChanged(const std::string& language, const std::string& country, std::int64_t param) override
    {
        calls.push_back(language + "-" + country + ":" + std::to_string(param));
    }
    std::vector<std::string> calls;
};

// Points HOME at a temporary folder (or unsets it) for the life of the object.
class ScopedHome
{
public:
    // The old value is copied into m_old because the pointer getenv returns may not survive the
    // setenv that follows.
    explicit ScopedHome(const char* value)
    {
        const char* old = std::getenv("HOME");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        // A null value unsets HOME, while an empty string sets it to empty; the tests use these
        // two as different cases.
        if (value != nullptr)
            ::setenv("HOME", value, 1);
        else
            ::unsetenv("HOME");
    }
    // HOME is unset again if it was absent before, rather than being left as an empty string.
    ~ScopedHome()
    {
        if (m_had)
            ::setenv("HOME", m_old.c_str(), 1);
        else
            ::unsetenv("HOME");
    }

private:
    bool m_had = false;
    std::string m_old;
};

// Product 10 is TestApp's id; an invalid QVariant means no LocaleId was ever written.
QVariant storedLocaleId()
{
    return nimbral::AppSettings(10).value("LocaleId");
}

} // namespace

// The out value 5 must survive both calls, which return false for NetProxyPassword.
TEST(BaseAppTest, NewBaseStartsInEnglishWithoutProxy)
{
    i18ntest::TempDir home;
    ScopedHome scopedHome(home.path().c_str());
    TestApp app;
    EXPECT_EQ(app.locale().lcid, 1033u);
    EXPECT_EQ(app.locale().displayName, "English (United States)");
    auto proxy = app.netProxy();
    EXPECT_EQ(proxy.type, 0);
    EXPECT_EQ(proxy.port, 0);
    EXPECT_TRUE(proxy.server.empty() && proxy.login.empty() && proxy.password.empty());
    QVariant out(5);
    EXPECT_FALSE(app.onGetApplicationSettings("NetProxyPassword", QVariant("x"), out));
    EXPECT_FALSE(app.onSetApplicationSettings("NetProxyPassword", QVariant("x"), out));
    EXPECT_EQ(out, QVariant(5));
}

// The logger is off when a base is made, so level 6 has to be set by hand to turn it on. Once the
// base is gone, instance() gives a fresh logger, which is off again; release() at the end frees
// that one for later tests.
TEST(BaseAppTest, LoggerIsSwitchedOffAndReleasedWithTheBase)
{
    using Sender = nimbral::logger::internal::LogSender<char>;
    {
        TestApp app;
        EXPECT_FALSE(Sender::instance()->isEnabled(1));
        Sender::instance()->setLevel(6);
        EXPECT_TRUE(Sender::instance()->isEnabled(6));
    }
    EXPECT_FALSE(Sender::instance()->isEnabled(1)) << "a fresh logger starts switched off";
    Sender::instance()->release();
}

// The language is matched without regard to case, but a leading space makes it unknown. A country
// that is already given is only trimmed and gives false, while a blank one is replaced by the
// language's default country.
TEST(BaseAppTest, CompleteCountry)
{
    const struct
    {
        const char* language;
        const char* country;
        bool completed;
        const char* result;
    } cases[] = {
        {"en", "", true, "US"},
        {"EN", "  ", true, "US"},
        {"de", "", true, "DE"},
        {"pt", "", true, "PT"},
        {"el", "", true, "GR"},
        {"zh", "", true, "HK"},
        {"nl", "", true, "BE"},
        {"xx", "", false, ""},
        {"en", " GB ", false, "GB"},
        {" en", "", false, ""},
    };
    for (const auto& c : cases) {
        std::string country = c.country;
        EXPECT_EQ(TestApp::completeCountry(c.language, country), c.completed) << c.language;
        EXPECT_EQ(country, c.result) << c.language;
    }
}

// The process-wide manager switched over a temporary bundle with German and French texts and a broken
// Italian entry; settings go to a temporary home.
class BaseAppLocale : public testing::Test
{
protected:
    // The files are written before the manager is pointed at the bundle. setLocale("en") resets a
    // manager that earlier tests may have left in another language. The listener is added last, so
    // this reset is not recorded.
    void SetUp() override
    {
        writeList();
        i18ntest::writeFile(m_bundle.language("de.tr"),
            "@begin @context * @src Open @tr \xC3\x96"
            "ffnen @end");
        i18ntest::writeFile(m_bundle.language("fr.tr"), "@begin @context * @src Open @tr Ouvrir @end");
        AppTrMgr::instance()->setBundleName(m_bundle.name());
        ASSERT_EQ(AppTrMgr::instance()->setLocale("en", "US", true), (nimbral::gen::Result{0, 0}));
        m_app.addCallback(&m_listener);
    }
    // Unhooks the listener before the fixture's members are destroyed.
    void TearDown() override { m_app.removeCallback(&m_listener); }

    // Also used by tests to restore a readable list after breaking or removing it.
    void writeList()
    {
        i18ntest::writeFile(m_bundle.listPath(),
            "<locales><locale language='de' country='DE' file='de.tr'/>"
            "<locale language='fr' country='FR' file='fr.tr'/>"
            "<locale language='it' country='IT' file='it.tr'/></locales>");
    }

    // Members are built in this order: HOME is redirected before m_app exists, so the app's
    // settings go to the temporary home.
    i18ntest::FakeBundle m_bundle{"Quorvane"};
    i18ntest::TempDir m_home;
    ScopedHome m_scopedHome{m_home.path().c_str()};
    TestApp m_app;
    Listener m_listener;
};

TEST_F(BaseAppLocale, SwitchStoresAnnouncesAndTranslates)
{
    // The empty country is completed to DE, which gives lcid 1031; that id is saved as an unsigned
    // 64-bit value.
    m_app.onLocaleChanged("de", "", 7);
    EXPECT_EQ(m_app.locale().lcid, 1031u);
    EXPECT_EQ(storedLocaleId(), QVariant(1031ull));
    EXPECT_EQ(m_app.translate("CMainWindow", "Open"),
        "\xC3\x96"
        "ffnen");
    EXPECT_EQ(m_listener.calls, (std::vector<std::string>{"de-DE:7"}));

    m_app.onLocaleChanged("en", "", 3);
    EXPECT_EQ(m_app.locale().lcid, 1033u);
    EXPECT_EQ(storedLocaleId(), QVariant(1033ull));
    EXPECT_EQ(m_app.translate("CMainWindow", "Open"), "Open");
    EXPECT_EQ(m_listener.calls, (std::vector<std::string>{"de-DE:7", "en-US:3"}));
    // Count 4 is the list's three languages plus English, which sits at index 3; index 4 is past
    // the end, so translationAt returns false.
    ASSERT_EQ(m_app.translationCount(), 4) << "English stays in the list after switching to it";
    Translation<char> last;
    ASSERT_TRUE(m_app.translationAt(last, 3));
    EXPECT_EQ(last.language + "-" + last.country, "en-US");
    EXPECT_FALSE(m_app.translationAt(last, 4));
}

TEST_F(BaseAppLocale, NothingHappensForTheCurrentOrAnUnknownLanguageOrAnUnreadableList)
{
    // "EN" with " us " is taken as the current en-US, and "xx" is not in the list; neither call
    // changes anything.
    m_app.onLocaleChanged("EN", " us ", 1);
    m_app.onLocaleChanged("xx", "", 1);
    EXPECT_EQ(m_app.locale().lcid, 1033u);
    i18ntest::writeFile(m_bundle.listPath(), "<locales><locale language='de'");
    m_app.onLocaleChanged("de", "", 1);
    EXPECT_TRUE(m_listener.calls.empty());
    EXPECT_FALSE(storedLocaleId().isValid()) << "nothing was written";
}

// A language whose file is missing, or that has none, is applied all the same: its texts are the source texts.
TEST_F(BaseAppLocale, ALanguageWithoutAFileThatLoadsShowsTheSourceTexts)
{
    // fr-FR is given by the list, so the announcement reads fr-FR even though no country was
    // passed.
    m_app.onLocaleChanged("fr", "", 2);
    m_app.onLocaleChanged("it", "IT", 1);
    // Italian is applied although it.tr was never written, and the lookup falls back to the source
    // text.
    EXPECT_EQ(m_app.locale().lcid, 1040u);
    EXPECT_EQ(m_app.translate("X", "Open"), "Open");
    m_app.onLocaleChanged("en", "GB", 3);
    // en-GB gives 2057 and is stored, even though the list has no English entry.
    EXPECT_EQ(m_app.locale().lcid, 2057u);
    EXPECT_EQ(storedLocaleId(), QVariant(2057ull));
    EXPECT_EQ(m_listener.calls, (std::vector<std::string>{"fr-FR:2", "it-IT:1", "en-GB:3"}));
}

// English is the source texts' own language: a list that cannot be read any more does not keep the program from
// going back to it, and the choice is stored and announced at the first try.
TEST_F(BaseAppLocale, EnglishIsStoredAndAnnouncedWhenTheListCannotBeRead)
{
    struct Case
    {
        const char* name;
        const char* list; // nullptr: the list is missing
    } const cases[] = {
        {"list missing", nullptr},
        {"list broken", "<locales><locale language='de'"},
    };
    // Each case first switches to German with a good list, so the later English switch is a real
    // change to store and announce.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        i18ntest::writeFile(
            m_bundle.listPath(), "<locales><locale language='de' country='DE' file='de.tr'/></locales>");
        m_app.onLocaleChanged("de", "DE", 1);
        ASSERT_EQ(storedLocaleId(), QVariant(1031ull));
        if (c.list == nullptr)
            ASSERT_EQ(std::remove(m_bundle.listPath().c_str()), 0);
        else
            i18ntest::writeFile(m_bundle.listPath(), c.list);
        m_listener.calls.clear();

        m_app.onLocaleChanged("en", "", 5);
        EXPECT_EQ(m_app.locale().lcid, 1033u);
        EXPECT_EQ(storedLocaleId(), QVariant(1033ull));
        EXPECT_EQ(m_listener.calls, (std::vector<std::string>{"en-US:5"}));
        EXPECT_EQ(m_app.translate("CMainWindow", "Open"), "Open");
        EXPECT_EQ(AppTrMgr::instance()->language(), "en");
        // An unreadable list leaves no entries, not even English.
        EXPECT_EQ(m_app.translationCount(), 0) << "nothing offered that cannot be read";
        m_app.onLocaleChanged("en", "US", 6);
        EXPECT_EQ(m_listener.calls, (std::vector<std::string>{"en-US:5"})) << "English is current now";
    }
}

// A switch refused for a list that cannot be read, through the base or made on the manager directly (as the options
// handler does), leaves the locale where it was: the refused language is not current, nothing is stored or
// announced, and asking for it again, once the list reads, switches to it.
TEST_F(BaseAppLocale, ARefusedSwitchLeavesThePreviousLocale)
{
    const struct
    {
        const char* name;
        const char* previous;
        unsigned lcid;
        bool direct;
        const char* list; // nullptr: the list is missing
    } cases[] = {
        {"from English, list missing", "en", 1033, false, nullptr},
        {"from French, list broken", "fr", 1036, false, "<locales><locale language='de'"},
        {"from French on the manager, list missing", "fr", 1036, true, nullptr},
    };
    // The fixture is shared across cases, so each case rewrites the list and sets its own previous
    // language first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeList();
        m_app.onLocaleChanged(c.previous, "", 1);
        ASSERT_EQ(m_app.locale().lcid, c.lcid);
        const QVariant stored = storedLocaleId();
        if (c.list == nullptr)
            ASSERT_EQ(std::remove(m_bundle.listPath().c_str()), 0);
        else
            i18ntest::writeFile(m_bundle.listPath(), c.list);
        m_listener.calls.clear();

        // A set Result from the manager means the switch was refused.
        if (c.direct)
            EXPECT_TRUE(AppTrMgr::instance()->setLocale("de", "DE", true).isSet());
        else
            m_app.onLocaleChanged("de", "DE", 2);
        EXPECT_EQ(m_app.locale().lcid, c.lcid);
        EXPECT_FALSE(m_app.isCurrentLocale("de", "DE"));
        EXPECT_TRUE(m_app.isCurrentLocale(c.previous, ""));
        EXPECT_EQ(storedLocaleId(), stored);
        EXPECT_TRUE(m_listener.calls.empty());

        // Once the list reads again, the same request succeeds, so the refusal left nothing behind
        // that blocks it.
        writeList();
        m_app.onLocaleChanged("de", "DE", 3);
        EXPECT_EQ(m_app.locale().lcid, 1031u);
        EXPECT_EQ(storedLocaleId(), QVariant(1031ull));
        EXPECT_EQ(m_listener.calls, (std::vector<std::string>{"de-DE:3"}));
        EXPECT_EQ(m_app.translate("CMainWindow", "Open"),
            "\xC3\x96"
            "ffnen");
        // The case ends back in English before the next one starts.
        m_app.onLocaleChanged("en", "US", 0);
    }
}

TEST_F(BaseAppLocale, LocaleFollowsTheManagerWhenSwitchedDirectly)
{
    // The base's locale follows a switch made on the manager, while the listener hears nothing;
    // the base's own call for fr-FR then counts as no change.
    ASSERT_EQ(AppTrMgr::instance()->setLocale("fr", "FR", true), (nimbral::gen::Result{0, 0}));
    EXPECT_EQ(m_app.locale().lcid, 1036u);
    EXPECT_TRUE(m_app.isCurrentLocale("fr", ""));
    m_app.onLocaleChanged("fr", "FR", 9);
    EXPECT_TRUE(m_listener.calls.empty()) << "already the current locale";

    m_app.onLocaleChanged("en", "US", 4);
    EXPECT_EQ(m_app.locale().lcid, 1033u);
    EXPECT_EQ(AppTrMgr::instance()->language(), "en");
    EXPECT_EQ(m_listener.calls, (std::vector<std::string>{"en-US:4"}));
}

TEST(BaseAppTest, ProductTexts)
{
    i18ntest::TempDir home;
    ScopedHome scopedHome(home.path().c_str());
    TestApp app;
    // Product 10 has a name; the title joins it to the version text with " v".
    EXPECT_EQ(app.productName(), QStringLiteral("Quorvane"));
    EXPECT_EQ(app.productVersionText(), QStringLiteral("2.1.3.185"));
    EXPECT_EQ(app.appTitle(), QStringLiteral("Quorvane v2.1.3.185"));
    app.version[1] = 10;
    app.version[2] = 0;
    app.version[3] = 1000;
    // The version parts are joined with dots and no padding, so 10, 0 and 1000 appear as they are.
    EXPECT_EQ(app.productVersionText(), QStringLiteral("2.10.0.1000"));
    EXPECT_EQ(app.logFilePath(), QString::fromStdString(home / ".quorvane.example/Quorvane/quorvane.log"));

    // An unknown id gives an empty name and title; its data folder is HOME itself, and the log
    // file name becomes just ".log".
    app.id = 999;
    EXPECT_TRUE(app.productName().isEmpty());
    EXPECT_TRUE(app.appTitle().isEmpty());
    EXPECT_EQ(nimbral::appDataDir(0, 999, true), home.path());
    EXPECT_EQ(app.logFilePath(), QString::fromStdString(home / ".log"));
}

TEST(BaseAppTest, DataFolder)
{
    i18ntest::TempDir home;
    {
        // A trailing slash on HOME does not double the separator in the result.
        ScopedHome scopedHome((home.path() + "/").c_str());
        EXPECT_EQ(nimbral::appDataDir(0, 10, false), home / ".quorvane.example/Quorvane");
        EXPECT_EQ(nimbral::appDataDir(77, 10, false), home / ".quorvane.example/Quorvane")
            << "a parent without a name adds no level";
        // With false, the path is returned but not created; with true, the folders are made.
        EXPECT_FALSE(std::filesystem::exists(home / ".quorvane.example"));
        EXPECT_EQ(nimbral::appDataDir(0, 10, true), home / ".quorvane.example/Quorvane");
        EXPECT_TRUE(std::filesystem::is_directory(home / ".quorvane.example/Quorvane"));
    }
    {
        i18ntest::TempDir other;
        // A file standing where the folder should go does not change the path that is returned.
        i18ntest::writeFile(other / ".quorvane.example", "a file in the way");
        ScopedHome scopedHome(other.path().c_str());
        EXPECT_EQ(nimbral::appDataDir(0, 10, true), other / ".quorvane.example/Quorvane");
    }
    {
        // An empty HOME gives an empty data folder and an empty log path.
        ScopedHome scopedHome("");
        TestApp app;
        EXPECT_EQ(nimbral::appDataDir(0, 10, true), "");
        EXPECT_TRUE(app.logFilePath().isEmpty());
    }
    {
        // With HOME unset, the home folder comes from the user's passwd entry.
        ScopedHome scopedHome(nullptr);
        const passwd* entry = ::getpwuid(::getuid());
        ASSERT_NE(entry, nullptr);
        std::string expected = entry->pw_dir;
        nimbral::path::join(expected, ".quorvane.example/Quorvane");
        EXPECT_EQ(nimbral::appDataDir(0, 10, false), expected);
    }
}
