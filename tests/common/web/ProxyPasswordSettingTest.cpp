#include "web/ProxyPasswordSetting.h"

#include "settings/AppSettings.h"
#include "web/ProxySettingsKeys.h"

#include "IndependentDecipher.h"
#include "ScopedHome.h"

#include <gtest/gtest.h>

using nimbral::web::decipherProxyPasswordSetting;
using nimbral::web::encipherProxyPasswordSetting;
using nimbral::web::isProxyPasswordKey;
using nimbral::web::settingTextPassword;

namespace {

char const kPassword[] = "Zk4";

TEST(ProxyPasswordSettingTest, OnlyThePasswordKeyInAnyLetterCaseCounts)
{
    EXPECT_TRUE(isProxyPasswordKey("NetProxyPassword"));
    EXPECT_TRUE(isProxyPasswordKey("netproxypassword"));
    EXPECT_TRUE(isProxyPasswordKey("NETPROXYPASSWORD"));
    for (char const* key : {static_cast<char const*>(nullptr), "", "NetProxyLogin", "NetProxyPasswor",
             "NetProxyPassword ", "NetProxyPasswordX"}) {
        SCOPED_TRACE(key == nullptr ? "null" : key);
        EXPECT_FALSE(isProxyPasswordKey(key));
    }
}

TEST(ProxyPasswordSettingTest, WritingEnciphersAndReadingDeciphersThePassword)
{
    QVariant stored;
    ASSERT_TRUE(
        encipherProxyPasswordSetting("NetProxyPassword", QString::fromUtf8("s\xC3\xA9same"), stored, kPassword));
    std::string const hex = stored.toString().toStdString();
    EXPECT_EQ(hex.size(), 128u);
    EXPECT_EQ(webtest::decipherIndependently(hex, kPassword).data, webtest::zeroFilled("s\xC3\xA9same"));

    QVariant read;
    ASSERT_TRUE(decipherProxyPasswordSetting("netProxyPassword", stored, read, kPassword));
    EXPECT_EQ(read.toString(), QString::fromUtf8("s\xC3\xA9same"));
}

TEST(ProxyPasswordSettingTest, HooksLeaveOtherKeysEmptyValuesAndUnreadableTextsAlone)
{
    QVariant valid;
    ASSERT_TRUE(encipherProxyPasswordSetting("NetProxyPassword", QString("pw"), valid, kPassword));

    struct Case
    {
        char const* name;
        char const* key;
        QVariant value;
    } const cases[] = {
        {"null key", nullptr, valid},
        {"other key", "NetProxyLogin", valid},
        {"invalid value", "NetProxyPassword", QVariant()},
        {"empty text", "NetProxyPassword", QString()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QVariant out(42);
        EXPECT_FALSE(decipherProxyPasswordSetting(c.key, c.value, out, kPassword));
        EXPECT_FALSE(encipherProxyPasswordSetting(c.key, c.value, out, kPassword));
        EXPECT_EQ(out, QVariant(42));
    }

    // A password typed into the settings file by hand, and hex text under another settings password.
    for (QVariant const& unreadable : {QVariant(QString("typed by hand")), valid}) {
        QVariant out(42);
        EXPECT_FALSE(decipherProxyPasswordSetting("NetProxyPassword", unreadable, out, "abc"));
        EXPECT_EQ(out, QVariant(42));
    }
}

TEST(ProxyPasswordSettingTest, SettingsPasswordComesFromTheStoreWithTheBuiltInDefault)
{
    webtest::ScopedHome home;
    EXPECT_EQ(settingTextPassword(10), kPassword);
    nimbral::AppSettings(10).setValue(nimbral::web::kKeySettingTextPassword, QString("x9!"));
    EXPECT_EQ(settingTextPassword(10), "x9!");
}

} // namespace
