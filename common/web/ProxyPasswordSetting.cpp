/*
 * Converts the stored proxy password between its enciphered hex form and plain text for the
 * settings hooks, and reads the cipher password from the application settings. Both directions
 * share one routine that differs only in the cipher step it calls.
 */
#include "web/ProxyPasswordSetting.h"

#include "file/StringUtils.h"
#include "settings/AppSettings.h"
#include "web/ProxySettingsKeys.h"
#include "web/SettingText.h"

#include <QByteArray>
#include <QString>

namespace nimbral::web {

namespace {

using CipherStep = gen::Result2 (*)(std::string&, std::string const&, std::string const&);

bool convertPasswordSetting(
    char const* key, QVariant const& value, QVariant& out, std::string const& password, CipherStep step)
{
    // Every early return comes before out is written, so out keeps whatever it held.
    if (!isProxyPasswordKey(key) || !value.isValid())
        return false;
    // The value goes to the cipher as UTF-8 bytes, and the result is read back as UTF-8.
    QByteArray const utf8 = value.toString().toUtf8();
    if (utf8.isEmpty())
        return false;
    std::string converted;
    // A set result means the step failed, and converted is then ignored.
    if (step(converted, utf8.toStdString(), password).isSet())
        return false;
    out = QString::fromUtf8(converted.data(), static_cast<int>(converted.size()));
    return true;
}

} // namespace

std::string settingTextPassword(unsigned long productId)
{
    // A missing key yields the default, so an unset password still deciphers what was stored under
    // that default.
    AppSettings settings(productId);
    QVariant const stored = settings.value(
        QString::fromLatin1(kKeySettingTextPassword), QString::fromLatin1(kDefaultSettingTextPassword));
    return stored.toString().toStdString();
}

bool isProxyPasswordKey(char const* key)
{
    return key != nullptr && str::equalsNoCase(key, kKeyNetProxyPassword);
}

bool decipherProxyPasswordSetting(char const* key, QVariant const& value, QVariant& out, std::string const& password)
{
    return convertPasswordSetting(key, value, out, password, &thisapp::decryptSettingText);
}

bool encipherProxyPasswordSetting(char const* key, QVariant const& value, QVariant& out, std::string const& password)
{
    return convertPasswordSetting(key, value, out, password, &thisapp::encryptSettingText);
}

} // namespace nimbral::web
