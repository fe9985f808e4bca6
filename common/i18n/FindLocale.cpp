#include "i18n/FindLocale.h"

#include "tables/LocaleTable.h"

#include <strings.h>

namespace nimbral::i18n::internal {

bool equalsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool findLocale(Locale<char>& out, const std::string& isoLanguage, const std::string& isoCountry)
{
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
