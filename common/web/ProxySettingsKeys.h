#pragma once

// The settings keys of the proxy. The key texts are what stands in every user's settings file: renaming one
// loses the stored value.

namespace nimbral::web {

inline constexpr char kKeyNetProxyServer[] = "NetProxyServer";
inline constexpr char kKeyNetProxyLogin[] = "NetProxyLogin";
// Upper-case hex text of the password enciphered with Blowfish-448 (thisapp::encryptSettingText).
inline constexpr char kKeyNetProxyPassword[] = "NetProxyPassword";
inline constexpr char kKeyNetProxyPort[] = "NetProxyPort";
inline constexpr char kKeyNetProxyType[] = "NetProxyType";
inline constexpr char kKeyNetProxySelectType[] = "NetProxySelectType";

// The password under which setting texts are enciphered. Changing the default makes every stored proxy password
// unreadable (it then loads as its own hex text).
inline constexpr char kKeySettingTextPassword[] = "SettingTextPassword";
inline constexpr char kDefaultSettingTextPassword[] = "Zk4";

} // namespace nimbral::web
