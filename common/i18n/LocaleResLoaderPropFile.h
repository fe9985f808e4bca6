#pragma once

#include "file/VariablesSetter.h"
#include "i18n/LocaleResLoader.h"

namespace nimbral::i18n::internal {

// Loads a properties file: every key becomes a source text and its value the translation, with an
// empty context.
template <class C>
class LocaleResLoaderPropFile : public ILocaleResLoader<C>, private vars::internal::IVariablesSetter<C>
{
public:
    using String = std::basic_string<C>;

    // {5,41} when path is not a regular file; otherwise the properties reader's result.
    gen::Result load(const String& path, ILocaleResLoaderCallback<C>* callback) override;

private:
    gen::Result setVariable(const String& name, const String& value) override;
    gen::Result setVariable(const String& name, const String& value, const vars::internal::SVariableOptions&) override;

    ILocaleResLoaderCallback<C>* m_callback = nullptr;
};

extern template class LocaleResLoaderPropFile<char>;

} // namespace nimbral::i18n::internal
