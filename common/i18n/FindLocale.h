#pragma once

#include "tables/Locale.h"

#include <string>

namespace nimbral::i18n::internal {

// Copies the first row of the locale table with this ISO language and, when isoCountry is not empty, this ISO
// country (both without regard to ASCII case); false and out untouched when no row matches.
bool findLocale(Locale<char>& out, const std::string& isoLanguage, const std::string& isoCountry);

} // namespace nimbral::i18n::internal
