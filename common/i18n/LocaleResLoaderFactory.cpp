/*
 * Picks the loader class for a translation type and hands it to the caller, who owns it.
 */
#include "i18n/LocaleResLoaderFactory.h"

#include "i18n/LocaleResLoaderPropFile.h"
#include "i18n/LocaleResLoaderTrFile.h"
#include "i18n/Translation.h"

namespace nimbral::i18n::internal {

template <class C>
gen::Result LocaleResLoaderFactory<C>::create(ILocaleResLoader<C>** out, int type)
{
    if (out == nullptr)
        return {5, 6};
    // Only the properties type is tested, so any other value, unknown ones included, gives the
    // translation-file loader.
    if (type == Translation<C>::Properties)
        *out = new LocaleResLoaderPropFile<C>();
    else
        *out = new LocaleResLoaderTrFile<C>();
    return {0, 0};
}

template class LocaleResLoaderFactory<char>;

} // namespace nimbral::i18n::internal
