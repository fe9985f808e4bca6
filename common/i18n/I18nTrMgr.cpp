/*
 * Creates the single translation manager lazily. call_once builds a StrBundleTrMgr with a
 * translation-list loader factory and a locale resource loader factory on the first instance call,
 * and every later call returns the same pointer.
 */
#include "i18n/I18nTrMgr.h"

#include "i18n/LocaleResLoaderFactory.h"
#include "i18n/StrBundleTrMgr.h"
#include "i18n/TranslationListLoader.h"

namespace nimbral::i18n::internal {

template <class C, unsigned long N>
std::once_flag I18nTrMgr<C, N>::m_onceFlag;

template <class C, unsigned long N>
std::shared_ptr<IStrBundleMgr<C>> I18nTrMgr<C, N>::m_bundleMgr;

template <class C, unsigned long N>
IStrBundleMgr<C>* I18nTrMgr<C, N>::instance()
{
    std::call_once(m_onceFlag, [] {
        m_bundleMgr = std::make_shared<StrBundleTrMgr<C>>(
            new TranslationListLoaderFactory<C>(), new LocaleResLoaderFactory<C>());
    });
    return m_bundleMgr.get();
}

// This is the only instantiation; the header declares it extern so other units do not instantiate
// it.
template class I18nTrMgr<char, 65ul>;

} // namespace nimbral::i18n::internal
