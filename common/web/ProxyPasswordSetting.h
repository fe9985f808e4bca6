#pragma once

#include <QVariant>

#include <string>

namespace nimbral::web {

// The password setting texts are enciphered under: the stored "SettingTextPassword", or the built-in default.
std::string settingTextPassword(unsigned long productId);

// True for "NetProxyPassword" in any letter case.
bool isProxyPasswordKey(char const* key);

// The application's settings hooks for the proxy password. Reading: the stored hex text deciphered; writing: the
// password enciphered as hex. True with out set when the key is the password key, the value is a non-empty text
// and the cipher step succeeds; otherwise false with out untouched, and the caller uses the value as it is.
bool decipherProxyPasswordSetting(char const* key, QVariant const& value, QVariant& out, std::string const& password);
bool encipherProxyPasswordSetting(char const* key, QVariant const& value, QVariant& out, std::string const& password);

} // namespace nimbral::web
