/*
 * Keeps the translations of the current language in a map from source text to a map from context
 * to translation; each piece of shared state sits in its own synchronized holder. setLocale drives
 * loading: it empties the bundle, reads the translation list file from the application bundle's
 * languages folder, and feeds the first loadable file of the matching language back into addString
 * through a resource loader. translate then looks up the source text and context under the
 * bundle's lock. The bundle name set by setBundleName decides the folder, the list file and what
 * isLoaded compares.
 */
#include "i18n/StrBundleTrMgr.h"

#include "file/BundlePath.h"
#include "file/PathUtils.h"
#include "file/StringUtils.h"
#include "i18n/FindLocale.h"
#include "i18n/SafePath.h"
#include "tables/LocaleTable.h"

#include <iterator>

namespace nimbral::i18n::internal {

using str::equalsNoCase;

namespace {

// Returned when either factory pointer is null.
constexpr gen::Result kNoFactory{5, 630};
constexpr gen::Result kNotAFile{5, 41};

// The list entry for the table's default locale, appended when the list file lacks one, so that
// the default language is always offered. It names no file, so loadFirstOf finds nothing to load
// for it, and texts stay in their source form.
Translation<char> builtInDefaultEntry()
{
    Translation<char> entry;
    entry.type = Translation<char>::Translations;
    entry.displayName = kDefaultLocale.displayName;
    entry.language = kDefaultLocale.isoLanguage;
    entry.country = kDefaultLocale.isoCountry;
    return entry;
}

bool isDefaultLocale(const std::string& isoLanguage, const std::string& isoCountry)
{
    return equalsNoCase(isoLanguage, kDefaultLocale.isoLanguage) && equalsNoCase(isoCountry, kDefaultLocale.isoCountry);
}

} // namespace

template <class C>
bool StrBundleTrMgr<C>::ItemNameCmp::operator()(const String& a, const String& b) const
{
    // ASCII case alone: the bundle is filled before the process takes the user's locale and searched after it, and
    // an order that changed with the locale (as strcasecmp's does under a Turkish one) would lose texts.
    return str::compareNoCase(a, b) < 0;
}

// Stores the two factory pointers as given; setLocale and loadTranslationList refuse to work while
// either one is null.
template <class C>
StrBundleTrMgr<C>::StrBundleTrMgr(
    ITranslationListLoaderFactory<C>* listLoaderFactory, ILocaleResLoaderFactory<C>* resLoaderFactory)
    : m_listLoaderFactory(listLoaderFactory)
    , m_resLoaderFactory(resLoaderFactory)
{ }

template <class C>
typename StrBundleTrMgr<C>::String StrBundleTrMgr<C>::translate(const C* context, const C* sourceText) const
{
    // A null source gives an empty string; an empty bundle or an unknown source text gives the
    // source back.
    if (sourceText == nullptr)
        return {};
    String source(sourceText);
    return m_bundle.with([&](const Bundle& bundle) -> String {
        if (bundle.empty())
            return source;
        auto contexts = bundle.find(source);
        if (contexts == bundle.end())
            return source;
        const ContextMap& map = contexts->second;
        // A named context falls back to the wildcard "*" and then to the empty context; a request without a
        // context never reaches a named one.
        const bool named = context != nullptr && context[0] != '\0';
        // For context "Dialog" the lookup tries "Dialog", then "*", then ""; for a null or empty
        // context it tries "" and then "*".
        const String namedOrder[] = {String(context ? context : ""), String("*"), String()};
        const String unnamedOrder[] = {String(), String("*")};
        const String* begin = named ? std::begin(namedOrder) : std::begin(unnamedOrder);
        const String* end = named ? std::end(namedOrder) : std::end(unnamedOrder);
        for (const String* key = begin; key != end; ++key) {
            auto found = map.find(*key);
            if (found != map.end())
                return found->second;
        }
        return source;
    });
}

template <class C>
void StrBundleTrMgr<C>::addString(const String& context, const String& source, const String& translation)
{
    // An existing source text always takes new contexts, and a repeated context overwrites the
    // earlier translation. A new source text is dropped once the bundle holds kMaxSourceTexts of
    // them.
    m_bundle.with([&](Bundle& bundle) {
        auto contexts = bundle.find(source);
        if (contexts != bundle.end())
            contexts->second[context] = translation;
        else if (bundle.size() < kMaxSourceTexts)
            bundle[source][context] = translation;
    });
}

template <class C>
gen::Result StrBundleTrMgr<C>::setBundleName(const String& name)
{
    // The name's lock is held across clear, so two setBundleName calls cannot interleave. A name
    // that is equal in any ASCII case leaves the bundle untouched.
    std::lock_guard<sync::internal::SafeData<sync::Locker, String>> lock(m_bundleName);
    if (equalsNoCase(m_bundleName.value(), name))
        return {0, 0};
    m_bundleName.value() = name;
    clear();
    return {0, 0};
}

template <class C>
gen::Result StrBundleTrMgr<C>::clear()
{
    // Empties the bundle and the list, but keeps the bundle name, language and country.
    m_bundle.with([](Bundle& bundle) { bundle.clear(); });
    m_translations.with([](std::vector<Translation<C>>& list) { list.clear(); });
    return {0, 0};
}

// The bundle and the list are emptied before anything is read, and the language is taken whether or not a file
// loads: after a failure every text shows in its source form. The first entry of the language that loads wins; an
// entry that fails halfway keeps what it delivered.
template <class C>
gen::Result StrBundleTrMgr<C>::setLocale(const String& isoLanguage, const String& isoCountry, bool force)
{
    if (!m_listLoaderFactory || !m_resLoaderFactory)
        return kNoFactory;
    // Without force, a request for the name, language and country already loaded returns at once.
    // An empty bundle never counts as loaded, so a language whose files gave nothing is tried
    // again.
    if (!force && isLoaded(bundleName(), isoLanguage, isoCountry))
        return {0, 0};
    clear();

    ILocaleResLoader<C>* created = nullptr;
    gen::Result result = m_resLoaderFactory->create(&created, Translation<C>::Translations);
    if (result.isSet())
        return result;
    // The shared_ptr deletes the created loader when setLocale returns, on every path from here
    // on.
    std::shared_ptr<ILocaleResLoader<C>> loader(created);

    std::vector<Translation<C>> list;
    result = loadTranslationList(list);
    // A failed list read skips loading; its result is still returned after the language is
    // recorded.
    if (!result.isSet())
        loadFirstOf(list, isoLanguage, isoCountry, *loader);
    m_language.set(isoLanguage);
    m_country.set(isoCountry);
    return result;
}

template <class C>
void StrBundleTrMgr<C>::loadFirstOf(const std::vector<Translation<C>>& list, const String& isoLanguage,
    const String& isoCountry, ILocaleResLoader<C>& loader)
{
    const String folder = languagesDir();
    for (const Translation<C>& entry : list) {
        // findLocale overwrites row only on a match. The row is not used afterwards: the call only
        // requires that the pair appears in the locale table.
        Locale<C> row = kDefaultLocale;
        // Language and country must both match, ignoring ASCII case, so an entry "de" with no
        // country does not serve a request for "de" and "DE".
        if (!equalsNoCase(entry.language, isoLanguage) || !equalsNoCase(entry.country, isoCountry)
            || !findLocale(row, entry.language, entry.country))
            continue;
        const String path = resolveFilePath(folder, entry.file);
        // A file that cannot be resolved, or whose load fails, moves the search on to the next
        // matching entry; the first load without an error ends it.
        if (!path.empty() && !loader.load(path, this).isSet())
            return;
    }
}

template <class C>
bool StrBundleTrMgr<C>::isLoaded(const String& name, const String& isoLanguage, const String& isoCountry) const
{
    return equalsNoCase(bundleName(), name) && equalsNoCase(language(), isoLanguage)
        && equalsNoCase(country(), isoCountry) && bundleSize() > 0;
}

template <class C>
gen::Result StrBundleTrMgr<C>::loadTranslationList(std::vector<Translation<C>>& out)
{
    if (!m_listLoaderFactory)
        return kNoFactory;
    ITranslationListLoader<C>* created = nullptr;
    gen::Result result = m_listLoaderFactory->create(&created, 0);
    if (result.isSet())
        return result;
    std::shared_ptr<ITranslationListLoader<C>> loader(created);

    const String path = translationListPath();
    // A missing list file gives {5,41} and leaves both out and the stored list unchanged.
    if (!path::isRegularFile(path))
        return kNotAFile;
    result = loader->load(bundleName(), path);
    if (result.isSet())
        return result;

    // out is cleared only after the list file has loaded.
    out.clear();
    loader->translations(out);
    // Any entry that differs from the default locale only in letter case counts as the default,
    // and then no built-in entry is appended.
    bool hasDefault = false;
    for (const Translation<C>& entry : out)
        hasDefault = hasDefault || isDefaultLocale(entry.language, entry.country);
    if (!hasDefault)
        out.push_back(builtInDefaultEntry());
    // The stored copy is what translationCount and translationAt serve.
    m_translations.set(out);
    return {0, 0};
}

template <class C>
typename StrBundleTrMgr<C>::String StrBundleTrMgr<C>::bundleName() const
{
    return m_bundleName.get();
}

template <class C>
typename StrBundleTrMgr<C>::String StrBundleTrMgr<C>::language() const
{
    return m_language.get();
}

template <class C>
typename StrBundleTrMgr<C>::String StrBundleTrMgr<C>::country() const
{
    return m_country.get();
}

template <class C>
std::size_t StrBundleTrMgr<C>::bundleSize() const
{
    // Counts distinct source texts, not pairs of source and context.
    return m_bundle.with([](const Bundle& bundle) { return bundle.size(); });
}

template <class C>
int StrBundleTrMgr<C>::translationCount() const
{
    return m_translations.with([](const std::vector<Translation<C>>& list) { return static_cast<int>(list.size()); });
}

template <class C>
bool StrBundleTrMgr<C>::translationAt(Translation<C>& out, int index) const
{
    return m_translations.with([&](const std::vector<Translation<C>>& list) {
        // The index is checked under the same lock as the copy, so the list cannot shrink between
        // the two.
        if (index < 0 || static_cast<std::size_t>(index) >= list.size())
            return false;
        out = list[static_cast<std::size_t>(index)];
        return true;
    });
}

template <class C>
typename StrBundleTrMgr<C>::String StrBundleTrMgr<C>::languagesDir() const
{
    // For bundle name "Foo" this gives appBundleDir/Foo.app/Contents/Resources/languages.
    String dir = path::appBundleDir();
    path::join(dir, bundleName() + ".app");
    path::join(dir, "Contents");
    path::join(dir, "Resources");
    path::join(dir, "languages");
    return dir;
}

template <class C>
typename StrBundleTrMgr<C>::String StrBundleTrMgr<C>::translationListPath() const
{
    String path = languagesDir();
    // The list file name is the bundle name in lower case plus ".langs.xml": "Foo" gives
    // languages/foo.langs.xml.
    path::join(path, str::lowerAscii(bundleName()));
    return path + ".langs.xml";
}

// A list entry names its file relative to the languages folder and may not leave it.
template <class C>
typename StrBundleTrMgr<C>::String StrBundleTrMgr<C>::resolveFilePath(const String& folder, const String& file)
{
    return resolveInside(folder, file);
}

template class StrBundleTrMgr<char>;

} // namespace nimbral::i18n::internal
