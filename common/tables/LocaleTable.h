#pragma once

// The locales the program can name: Windows-style identifier (what the "LocaleId" setting stores), ISO codes
// (what the translation files use) and English names (what the language list shows).
// Lookups walk kLocales from the first entry and take the first match, so the row order is significant: where two
// rows share their ISO codes, only the first can be found by those codes.
// The rows are built during static initialisation, in one unit; read them from main onwards, not from another
// unit's static initialisers.

#include "tables/Locale.h"

#include <cstddef>

namespace nimbral::i18n::internal {

inline constexpr std::size_t kLocaleCount = 204;

extern const Locale<char>* const kLocales[kLocaleCount];

// English (United States), row 62: the starting locale and the fallback for an identifier without a row.
extern const Locale<char>& kDefaultLocale;

// The row with this identifier, or null when the table has none.
const Locale<char>* localeById(unsigned long long lcid);

} // namespace nimbral::i18n::internal
