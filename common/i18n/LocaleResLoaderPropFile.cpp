/*
 * Adapts the properties reader to the loader interface. The loader acts as the reader's variable
 * setter, so each key and value the reader delivers becomes a source text and its translation,
 * with an empty context, passed on to the callback.
 */
#include "i18n/LocaleResLoaderPropFile.h"

#include "file/PathUtils.h"
#include "file/PropertiesFileReader.h"

namespace nimbral::i18n::internal {

template <class C>
gen::Result LocaleResLoaderPropFile<C>::load(const String& path, ILocaleResLoaderCallback<C>* callback)
{
    // An empty path skips this check and goes to the reader as it is.
    if (!path.empty() && !path::isRegularFile(path))
        return {5, 41};
    // The callback is kept only for the reader call and cleared after it, so a setVariable outside
    // load reaches no callback.
    m_callback = callback;
    file::internal::PropertiesFileReader<C> reader;
    gen::Result result = reader.read(path, this, nullptr, nullptr, true, String(), 0);
    m_callback = nullptr;
    return result;
}

template <class C>
gen::Result LocaleResLoaderPropFile<C>::setVariable(const String& name, const String& value)
{
    if (m_callback != nullptr)
        m_callback->addString(String(), name, value);
    return {0, 0};
}

template <class C>
gen::Result LocaleResLoaderPropFile<C>::setVariable(
    const String& name, const String& value, const vars::internal::SVariableOptions&)
{
    return setVariable(name, value);
}

template class LocaleResLoaderPropFile<char>;

} // namespace nimbral::i18n::internal
