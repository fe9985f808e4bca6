/*
 * Tests how a ProxySettingsApp saves and loads its proxy record (type, server, port, login,
 * password) and its proxy selection through AppSettings. Each test first creates a
 * webtest::ScopedHome, then sets a record with setProxy and calls saveNetProxySettings or
 * loadNetProxySettings. It then checks either the raw stored values or what netProxy() and
 * selection() return. Enciphered passwords are checked with webtest::decipherIndependently rather
 * than the app's own code.
 */
#include "app/BaseApp.h"
#include "settings/AppSettings.h"
#include "web/ProxyPasswordSetting.h"
#include "web/ProxySettingsKeys.h"

#include "ProxySettingsApp.h"

#include "IndependentDecipher.h"
#include "ScopedHome.h"

#include <gtest/gtest.h>

using nimbral::AppSettings;
using Proxy = nimbral::web::internal::NetProxy<char>;

namespace {

// Product id the helpers below use to open AppSettings; the tests expect it to reach the same
// store the app writes.
constexpr unsigned long kProductId = 10;

using ProxyApp = apptest::ProxySettingsApp;

// The type defaults to 0, the value loading falls back to for codes it does not accept.
Proxy makeProxy(std::string server, int port, std::string login, std::string password, int type = 0)
{
    Proxy proxy;
    proxy.type = type;
    proxy.server = std::move(server);
    proxy.port = port;
    proxy.login = std::move(login);
    proxy.password = std::move(password);
    return proxy;
}

QVariant stored(const char* key)
{
    // Opens a fresh AppSettings for each read, so it sees only what was saved to the store.
    return AppSettings(kProductId).value(key);
}

void store(const char* key, const QVariant& value)
{
    AppSettings(kProductId).setValue(key, value);
}

void expectProxy(const Proxy& actual, const Proxy& expected)
{
    EXPECT_EQ(actual.type, expected.type);
    EXPECT_EQ(actual.server, expected.server);
    EXPECT_EQ(actual.port, expected.port);
    EXPECT_EQ(actual.login, expected.login);
    EXPECT_EQ(actual.password, expected.password);
}

TEST(ProxySettingsTest, SavedProxyLoadsBackWithThePasswordStoredEnciphered)
{
    webtest::ScopedHome home;
    const Proxy typed = makeProxy("proxy.example", 3128, "alice", "p\xC3\xA4sswort 9", 51);
    {
        ProxyApp app;
        app.setProxy(typed, nimbral::web::ManualProxy);
        app.saveNetProxySettings();
    }

    EXPECT_EQ(stored("NetProxyServer"), QVariant(QString("proxy.example")));
    EXPECT_EQ(stored("NetProxyLogin"), QVariant(QString("alice")));
    EXPECT_EQ(stored("NetProxyPort").toInt(), 3128);
    EXPECT_EQ(stored("NetProxyType").toInt(), 51);
    // 2 is the value stored for the ManualProxy selection.
    EXPECT_EQ(stored("NetProxySelectType").toInt(), 2);
    const std::string hex = stored("NetProxyPassword").toString().toStdString();
    EXPECT_EQ(hex.size(), 144u); // 11 UTF-8 bytes
    // Deciphered with the key used when no settings password is stored, using the test's own code
    // rather than the app's.
    const webtest::Deciphered independent = webtest::decipherIndependently(hex, "Zk4");
    EXPECT_EQ(independent.storedSize, 11u);
    EXPECT_EQ(independent.data, webtest::zeroFilled("p\xC3\xA4sswort 9"));

    // A fresh app, so every field it reports must come from the store.
    ProxyApp reader;
    reader.loadNetProxySettings();
    expectProxy(reader.netProxy(), typed);
    EXPECT_EQ(reader.selection(), nimbral::web::ManualProxy);
}

TEST(ProxySettingsTest, EmptyPasswordIsStoredAsAnEmptyText)
{
    webtest::ScopedHome home;
    ProxyApp app;
    app.setProxy(makeProxy("proxy", 8080, "bob", ""), nimbral::web::NoProxy);
    app.saveNetProxySettings();
    // An empty password is stored as an empty text, not enciphered.
    EXPECT_EQ(stored("NetProxyPassword"), QVariant(QString()));
    app.loadNetProxySettings();
    EXPECT_EQ(app.netProxy().password, "");
}

// An application whose hook cannot encipher: the password must not reach the store in clear.
class FailingCipherApp : public ProxyApp
{
public:
    // Refuses every value, which stands for a cipher hook that fails.
    bool onSetApplicationSettings(const char*, QVariant, QVariant&) override { return false; }
};

TEST(ProxySettingsTest, PasswordThatCannotBeEncipheredIsNotStored)
{
    webtest::ScopedHome home;
    FailingCipherApp app;
    app.setProxy(makeProxy("proxy", 8080, "bob", "secret"), nimbral::web::ManualProxy);
    app.saveNetProxySettings();
    EXPECT_EQ(stored("NetProxyPassword"), QVariant(QString()));
    // The failure drops only the password; the other fields are still stored.
    EXPECT_EQ(stored("NetProxyLogin"), QVariant(QString("bob")));
}

TEST(ProxySettingsTest, StoredSettingsSettingsPasswordIsTheOneUsed)
{
    webtest::ScopedHome home;
    // A stored settings password replaces the default key, for saving and for loading alike.
    store(nimbral::web::kKeySettingTextPassword, QString("q7&"));
    ProxyApp app;
    app.setProxy(makeProxy("proxy", 8080, "bob", "secret"), nimbral::web::ManualProxy);
    app.saveNetProxySettings();
    const std::string hex = stored("NetProxyPassword").toString().toStdString();
    EXPECT_EQ(webtest::decipherIndependently(hex, "q7&").data, webtest::zeroFilled("secret"));
    app.loadNetProxySettings();
    EXPECT_EQ(app.netProxy().password, "secret");
}

TEST(ProxySettingsTest, LoadingTrimsTheTextsAndFallsBackOnOddStoredValues)
{
    webtest::ScopedHome home;
    store("NetProxyServer", QString("  proxy.example \t"));
    store("NetProxyLogin", QString(" alice "));
    store("NetProxyPassword", QString("  typed by hand  "));
    store("NetProxyPort", QString("eighty"));
    store("NetProxyType", 3);
    store("NetProxySelectType", 7);

    ProxyApp app;
    // Values set here that a bad stored entry cannot replace remain visible after loading.
    app.setProxy(makeProxy("old", 1, "old", "old", 2), nimbral::web::SystemProxy);
    app.loadNetProxySettings();
    // Texts are trimmed; a non-numeric port gives 0, type 3 is not accepted and gives 0, and the
    // hand-typed password text is kept after trimming.
    expectProxy(app.netProxy(), makeProxy("proxy.example", 0, "alice", "typed by hand", 0));
    // The stored selection 7 is not a known value, so the selection set before loading stays.
    EXPECT_EQ(app.selection(), nimbral::web::SystemProxy);
}

TEST(ProxySettingsTest, NothingStoredLoadsTheEmptyRecordWithoutProxy)
{
    webtest::ScopedHome home;
    ProxyApp app;
    app.loadNetProxySettings();
    // An empty store gives a default-built record and no proxy.
    expectProxy(app.netProxy(), Proxy{});
    EXPECT_EQ(app.selection(), nimbral::web::NoProxy);
}

TEST(ProxySettingsTest, AcceptedTypeCodesSurviveLoading)
{
    webtest::ScopedHome home;
    ProxyApp app;
    // One app is reused; each load overwrites only the type, which is kept for accepted codes and
    // set to 0 otherwise.
    for (int type : {1, 2, 10, 20, 30, 50, 51, 0, 3, 52, -1}) {
        SCOPED_TRACE(type);
        store("NetProxyType", type);
        app.loadNetProxySettings();
        const bool accepted
            = type == 1 || type == 2 || type == 10 || type == 20 || type == 30 || type == 50 || type == 51;
        EXPECT_EQ(app.netProxy().type, accepted ? type : 0);
    }
}

// White space around the server, the user name and the password is stored as it is and dropped on loading; white
// space inside them stays.
TEST(ProxySettingsTest, WhiteSpaceAroundTheTextsIsStoredAndDroppedOnLoading)
{
    struct Case
    {
        const char* name;
        Proxy saved;
        Proxy loaded;
    } const cases[] = {
        {"blanks around", makeProxy(" proxy ", 8080, " bob ", " secret "), makeProxy("proxy", 8080, "bob", "secret")},
        {"tabs and line ends", makeProxy("\tproxy\n", 8080, "\tbob\r\n", "\tsecret\n"),
            makeProxy("proxy", 8080, "bob", "secret")},
        {"blanks inside stay", makeProxy("proxy", 8080, " bob smith ", "  pass word \t"),
            makeProxy("proxy", 8080, "bob smith", "pass word")},
        {"blanks only", makeProxy("  ", 8080, "  ", "   "), makeProxy("", 8080, "", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home per case, so each case starts from an empty store.
        webtest::ScopedHome home;
        ProxyApp app;
        app.setProxy(c.saved, nimbral::web::ManualProxy);
        app.saveNetProxySettings();
        // Saving keeps surrounding white space; only loading trims it.
        EXPECT_EQ(stored("NetProxyServer"), QVariant(QString::fromStdString(c.saved.server)));
        EXPECT_EQ(stored("NetProxyLogin"), QVariant(QString::fromStdString(c.saved.login)));
        const std::string hex = stored("NetProxyPassword").toString().toStdString();
        EXPECT_EQ(webtest::decipherIndependently(hex, "Zk4").data, webtest::zeroFilled(c.saved.password));
        app.loadNetProxySettings();
        expectProxy(app.netProxy(), c.loaded);
    }
}

} // namespace
