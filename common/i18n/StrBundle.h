#pragma once

#include "err/Result.h"
#include "i18n/Translation.h"

#include <cstddef>
#include <string>
#include <vector>

namespace nimbral::i18n::internal {

// Translates a source text asked for by a context (a class or form name, or none).
template <class C>
class IStrBundle
{
public:
    using String = std::basic_string<C>;

    virtual ~IStrBundle() = default;
    // The translation, or the source text when there is none; empty for a null source text.
    virtual String translate(const C* context, const C* sourceText) const = 0;
};

// The translations that the application offers.
template <class C>
class ITranslationListProvider
{
public:
    virtual ~ITranslationListProvider() = default;
    virtual int translationCount() const = 0;
    // False for an index outside the list; out is then left alone.
    virtual bool translationAt(Translation<C>& out, int index) const = 0;
};

// The string bundle of the current language and the translation list it was chosen from.
template <class C>
class IStrBundleMgr : public IStrBundle<C>, public ITranslationListProvider<C>
{
public:
    using String = std::basic_string<C>;

    virtual gen::Result setBundleName(const String& name) = 0;
    virtual gen::Result setLocale(const String& isoLanguage, const String& isoCountry, bool force) = 0;
    virtual gen::Result clear() = 0;
    virtual gen::Result loadTranslationList(std::vector<Translation<C>>& out) = 0;
    virtual String bundleName() const = 0;
    virtual String language() const = 0;
    virtual String country() const = 0;
    virtual std::size_t bundleSize() const = 0;
};

} // namespace nimbral::i18n::internal
