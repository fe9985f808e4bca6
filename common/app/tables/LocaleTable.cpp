/*
 * Finds the locale table row with a given LCID by linear scan, the first match winning; null when
 * none matches.
 */
#include "app/tables/LocaleTable.h"

namespace nimbral::i18n::internal {

const Locale<char>* localeById(unsigned long long lcid)
{
    for (const Locale<char>* row : kLocales) {
        if (row->lcid == lcid)
            return row;
    }
    return nullptr;
}

} // namespace nimbral::i18n::internal
