/*
 * Scans the locale table for a row whose identifier equals the given number, both compared as
 * unsigned 32-bit values.
 */
#include "mainwindow/LocaleIds.h"

#include "tables/LocaleTable.h"

#include <cstdint>

namespace thisapp::internal {

bool isKnownLocaleId(int id)
{
    for (auto const* row : nimbral::i18n::internal::kLocales) {
        if (static_cast<std::uint32_t>(row->lcid) == static_cast<std::uint32_t>(id))
            return true;
    }
    return false;
}

} // namespace thisapp::internal
