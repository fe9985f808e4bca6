#pragma once

#include <string>

namespace nimbral::i18n::internal {

// One row of the locale table. A plain record: the table's rows are constants, callers keep copies.
template <typename Ch>
struct Locale
{
    using String = std::basic_string<Ch>;

    Locale(unsigned long long lcid_, unsigned long long langId_, unsigned long long subLangId_,
        String const& displayName_, String const& languageName_, String const& countryName_, String const& tag_,
        String const& isoLanguage_, String const& isoCountry_)
        : lcid(lcid_)
        , langId(langId_)
        , subLangId(subLangId_)
        , displayName(displayName_)
        , languageName(languageName_)
        , countryName(countryName_)
        , tag(tag_)
        , isoLanguage(isoLanguage_)
        , isoCountry(isoCountry_)
    { }

    Locale(Locale const&) = default;
    Locale& operator=(Locale const&) = default;

    // Copies the row that other points to; a null pointer leaves this record as it is.
    void assign(Locale const* other)
    {
        if (other != nullptr && other != this)
            *this = *other;
    }

    unsigned long long lcid;
    unsigned long long langId;
    unsigned long long subLangId;
    String displayName;
    String languageName;
    String countryName;
    String tag;
    String isoLanguage;
    String isoCountry;
};

} // namespace nimbral::i18n::internal
