#pragma once

#include "app/CallbackHolder.h"
#include "tables/Locale.h"

#include <cstdint>
#include <string>
#include <tuple>

namespace nimbral::i18n::internal {

// A locale change as announced: ISO language, ISO country, the caller's value.
template <class C>
using LocaleChange = std::tuple<std::basic_string<C>, std::basic_string<C>, std::int64_t>;

template <class C>
class ILocaleProvider
{
public:
    virtual ~ILocaleProvider() = default;
    virtual Locale<C> locale() const = 0;
};

// A listener for locale changes; registers with a callback holder of LocaleChange.
template <class C>
class ILocaleCallback : public callback::ICallback<LocaleChange<C>>
{
public:
    using String = std::basic_string<C>;

    void onCallback(const LocaleChange<C>& change) override
    {
        onLocaleChanged(std::get<0>(change), std::get<1>(change), std::get<2>(change));
    }
    virtual void onLocaleChanged(const String& isoLanguage, const String& isoCountry, std::int64_t param) = 0;
};

} // namespace nimbral::i18n::internal
