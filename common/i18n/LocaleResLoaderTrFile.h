#pragma once

#include "i18n/LocaleResLoader.h"
#include "i18n/TrResReadCallback.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace nimbral::i18n::internal {

// Loads a translation file and the files its include lines name. Include names are taken relative to the
// folder of the file first loaded and must stay inside it; each file is read at most once per load, which
// also ends include cycles.
template <class C>
class LocaleResLoaderTrFile : public ILocaleResLoader<C>, private trres::internal::ITrResReadCallback<C>
{
public:
    using String = std::basic_string<C>;

    // {5,40} for a path that is empty after trimming, {5,41} when it is not a regular file, the stream's
    // failure when it cannot be opened, else {0,0} (also when the file holds no valid entry).
    gen::Result load(const String& path, ILocaleResLoaderCallback<C>* callback) override;

private:
    void include(const String& path) override;
    void entry(const String& context, const String& source, const String& translation) override;
    void idEntry(const String& id, const String& context, const String& source, const String& translation) override;
    void idTranslation(const String& id, const String& translation) override;

    gen::Result readFile(const String& path);
    void reset();

    ILocaleResLoaderCallback<C>* m_callback = nullptr;
    std::set<String> m_loadedPaths;
    std::map<String, std::pair<String, String>> m_idEntries;
    // Folder of the file first loaded; includes resolve inside it.
    String m_baseDir;
};

extern template class LocaleResLoaderTrFile<char>;

} // namespace nimbral::i18n::internal
