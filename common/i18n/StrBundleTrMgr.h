#pragma once

#include "i18n/LocaleResLoader.h"
#include "i18n/StrBundle.h"
#include "i18n/TranslationListLoader.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nimbral::i18n::internal {

// The translation manager: the bundle of the current language, looked up by (context, source text) without
// regard to ASCII case. A language switch reads the translation list in the bundle's languages folder
// (<folder holding the running program's bundle>/<bundle name>.app/Contents/Resources/languages) and the first
// translation file that loads for the language.
template <class C>
class StrBundleTrMgr : public IStrBundleMgr<C>, private ILocaleResLoaderCallback<C>
{
public:
    using String = std::basic_string<C>;

    struct ItemNameCmp
    {
        bool operator()(const String& a, const String& b) const;
    };
    using ContextMap = std::map<String, String, ItemNameCmp>;
    using Bundle = std::map<String, ContextMap, ItemNameCmp>;

    // At most this many distinct source texts are kept; further ones are dropped.
    static constexpr std::size_t kMaxSourceTexts = 25000;

    // Takes ownership of both factories; with a null one, setLocale and loadTranslationList give {5,630}.
    StrBundleTrMgr(ITranslationListLoaderFactory<C>* listLoaderFactory, ILocaleResLoaderFactory<C>* resLoaderFactory);

    String translate(const C* context, const C* sourceText) const override;
    gen::Result setBundleName(const String& name) override;
    gen::Result setLocale(const String& isoLanguage, const String& isoCountry, bool force) override;
    gen::Result clear() override;
    gen::Result loadTranslationList(std::vector<Translation<C>>& out) override;
    String bundleName() const override;
    String language() const override;
    String country() const override;
    std::size_t bundleSize() const override;
    // Adds one string straight to the current bundle; the last translation for a (context, source) wins.
    void addString(const String& context, const String& source, const String& translation) override;
    int translationCount() const override;
    bool translationAt(Translation<C>& out, int index) const override;

private:
    bool isLoaded(const String& bundleName, const String& isoLanguage, const String& isoCountry) const;
    // Loads the first entry of the list for the language and country whose file loads; none is not a failure.
    void loadFirstOf(const std::vector<Translation<C>>& list, const String& isoLanguage, const String& isoCountry,
        ILocaleResLoader<C>& loader);
    String languagesDir() const;
    String translationListPath() const;
    static String resolveFilePath(const String& folder, const String& file);

    std::shared_ptr<ITranslationListLoaderFactory<C>> m_listLoaderFactory;
    std::shared_ptr<ILocaleResLoaderFactory<C>> m_resLoaderFactory;
    sync::internal::SafeData<sync::Locker, Bundle> m_bundle;
    sync::internal::SafeData<sync::Locker, std::vector<Translation<C>>> m_translations;
    sync::internal::SafeData<sync::Locker, String> m_bundleName;
    sync::internal::SafeData<sync::Locker, String> m_language;
    sync::internal::SafeData<sync::Locker, String> m_country;
};

extern template class StrBundleTrMgr<char>;

} // namespace nimbral::i18n::internal
