#pragma once

#include "err/Result.h"

#include <string>

namespace nimbral::i18n::internal {

// Receives every string that a translation file holds.
template <class C>
class ILocaleResLoaderCallback
{
public:
    using String = std::basic_string<C>;

    virtual ~ILocaleResLoaderCallback() = default;
    virtual void addString(const String& context, const String& source, const String& translation) = 0;
};

// Reads one translation file and hands its strings to the callback, in file order, inside the call.
template <class C>
class ILocaleResLoader
{
public:
    using String = std::basic_string<C>;

    virtual ~ILocaleResLoader() = default;
    virtual gen::Result load(const String& path, ILocaleResLoaderCallback<C>* callback) = 0;
};

template <class C>
class ILocaleResLoaderFactory
{
public:
    virtual ~ILocaleResLoaderFactory() = default;
    // {5,6} for a null out; type 1 (properties) gives the properties loader, every other type the
    // translation-file loader. The loader is owned by the caller.
    virtual gen::Result create(ILocaleResLoader<C>** out, int type) = 0;
};

} // namespace nimbral::i18n::internal
