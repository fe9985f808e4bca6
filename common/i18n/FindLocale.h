#pragma once

#include "tables/Locale.h"

#include <string>

namespace nimbral::i18n::internal {

// Copies the first row of the locale table with this ISO language and, when isoCountry is not empty, this ISO
// country (both without regard to ASCII case); false and out untouched when no row matches.
bool findLocale(Locale<char>& out, const std::string& isoLanguage, const std::string& isoCountry);

// Same length and equal without regard to ASCII case.
bool equalsNoCase(const std::string& a, const std::string& b);

} // namespace nimbral::i18n::internal
