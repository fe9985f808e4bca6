#pragma once

#include "err/Result.h"
#include "i18n/Translation.h"

#include <string>
#include <vector>

namespace nimbral::i18n::internal {

// Reads a translation list file.
template <class C>
class ITranslationListLoader
{
public:
    using String = std::basic_string<C>;

    virtual ~ITranslationListLoader() = default;
    // Replaces the records with those of the file at path; name is the bundle name of the caller.
    virtual gen::Result load(const String& name, const String& path) = 0;
    virtual void translations(std::vector<Translation<C>>& out) = 0;
};

template <class C>
class ITranslationListLoaderFactory
{
public:
    virtual ~ITranslationListLoaderFactory() = default;
    // {5,6} for a null out; otherwise a new loader, owned by the caller.
    virtual gen::Result create(ITranslationListLoader<C>** out, int type) = 0;
};

// The XML list: a top-level "locales" element with one "locale" element per translation.
template <class C>
class TranslationListLoaderXml : public ITranslationListLoader<C>
{
public:
    using String = std::basic_string<C>;

    // {5,40} empty path, {5,41} not a regular file, {5,42} cannot be opened, {5,22112} not accepted as XML,
    // {5,22120} not valid UTF-8 (or another failure while reading the elements).
    gen::Result load(const String& name, const String& path) override;
    void translations(std::vector<Translation<C>>& out) override;

private:
    std::vector<Translation<C>> m_list;
};

template <class C>
class TranslationListLoaderFactory : public ITranslationListLoaderFactory<C>
{
public:
    gen::Result create(ITranslationListLoader<C>** out, int type) override;
};

extern template class TranslationListLoaderXml<char>;
extern template class TranslationListLoaderFactory<char>;

} // namespace nimbral::i18n::internal
