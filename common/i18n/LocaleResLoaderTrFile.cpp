/*
 * Reads a translation file through TrResReader, with this loader as the read callback. Entries go
 * straight to the caller's callback, include lines read further files inside the first file's
 * folder, and id entries are remembered so that a later idTranslation can reuse their context and
 * source. All of this state lives for one load call only: reset runs before and after it.
 */
#include "i18n/LocaleResLoaderTrFile.h"

#include "file/PathUtils.h"
#include "file/StringUtils.h"
#include "i18n/SafePath.h"
#include "i18n/TrResReader.h"
#include "io/IStreamUtf8File.h"

namespace nimbral::i18n::internal {

namespace {

// Returns the part before the last slash: "/a/b.ts" gives "/a", "/b.ts" gives "/", and "b.ts"
// gives ".".
std::string folderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

template <class C>
gen::Result LocaleResLoaderTrFile<C>::load(const String& path, ILocaleResLoaderCallback<C>* callback)
{
    reset();
    m_callback = callback;
    String trimmed = path;
    str::trim(trimmed);
    gen::Result result{0, 0};
    // The canonical path is the key in the set of loaded files, so the same file reached by
    // another spelling or through a link is not read twice.
    String canonical = path::isRegularFile(trimmed) ? canonicalPath(trimmed) : String();
    // Tested before canonical, so an empty path reports {5,40} even though its canonical form is
    // empty too.
    if (trimmed.empty()) {
        result = {5, 40};
    } else if (canonical.empty()) {
        result = {5, 41};
    } else {
        m_baseDir = folderOf(canonical);
        m_loadedPaths.insert(canonical);
        // Only the first file's result is returned; include drops the results of included files.
        result = readFile(canonical);
    }
    reset();
    return result;
}

template <class C>
void LocaleResLoaderTrFile<C>::include(const String& path)
{
    String trimmed = path;
    str::trim(trimmed);
    String resolved = resolveInside(m_baseDir, trimmed);
    // insert().second is false for a path already read, which ends include cycles. A name that
    // cannot be resolved, or that is not a regular file, is skipped without notice.
    if (resolved.empty() || !path::isRegularFile(resolved) || !m_loadedPaths.insert(resolved).second)
        return;
    readFile(resolved);
}

template <class C>
gen::Result LocaleResLoaderTrFile<C>::readFile(const String& path)
{
    io::IStreamUtf8File stream;
    gen::Result opened = stream.open(path.c_str());
    if (opened.isSet())
        return opened;
    trres::internal::TrResReader reader;
    return reader.read(&stream, this);
}

template <class C>
void LocaleResLoaderTrFile<C>::entry(const String& context, const String& source, const String& translation)
{
    if (m_callback != nullptr)
        m_callback->addString(context, source, translation);
}

template <class C>
void LocaleResLoaderTrFile<C>::idEntry(
    const String& id, const String& context, const String& source, const String& translation)
{
    // An empty id is passed on but not remembered, so no idTranslation can refer to it.
    if (!id.empty())
        m_idEntries[id] = {context, source};
    entry(context, source, translation);
}

template <class C>
void LocaleResLoaderTrFile<C>::idTranslation(const String& id, const String& translation)
{
    // An id not seen earlier in this load is ignored. A later idEntry with the same id replaces
    // the remembered pair.
    auto found = m_idEntries.find(id);
    if (found != m_idEntries.end())
        entry(found->second.first, found->second.second, translation);
}

template <class C>
void LocaleResLoaderTrFile<C>::reset()
{
    m_callback = nullptr;
    m_loadedPaths.clear();
    m_idEntries.clear();
    m_baseDir.clear();
}

template class LocaleResLoaderTrFile<char>;

} // namespace nimbral::i18n::internal
