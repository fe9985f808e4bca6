/*
 * Declares the factory that creates translation loaders, compiled for char alone through the
 * extern instantiation.
 */
#pragma once

#include "i18n/LocaleResLoader.h"

namespace nimbral::i18n::internal {

template <class C>
class LocaleResLoaderFactory : public ILocaleResLoaderFactory<C>
{
public:
    gen::Result create(ILocaleResLoader<C>** out, int type) override;
};

extern template class LocaleResLoaderFactory<char>;

} // namespace nimbral::i18n::internal
