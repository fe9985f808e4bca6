/*
 * Searches the locale table row by row and copies the first matching row into out.
 */
#include "i18n/FindLocale.h"

#include "file/StringUtils.h"
#include "tables/LocaleTable.h"

namespace nimbral::i18n::internal {

using str::equalsNoCase;

bool findLocale(Locale<char>& out, const std::string& isoLanguage, const std::string& isoCountry)
{
    // An empty isoCountry matches any country, so the table order decides which row of a language
    // wins.
    for (const Locale<char>* row : kLocales) {
        if (equalsNoCase(row->isoLanguage, isoLanguage)
            && (isoCountry.empty() || equalsNoCase(row->isoCountry, isoCountry))) {
            out.assign(row);
            return true;
        }
    }
    return false;
}

} // namespace nimbral::i18n::internal
