#pragma once

#include <cstdint>
#include <string>

namespace nimbral::i18n::internal {

// One entry of the translation list.
template <class C>
struct Translation
{
    // Kind of translation file, from the list's "filetype".
    enum EType : std::int32_t
    {
        Other = 0,
        Properties = 1,
        Translations = 16,
        Dll = 32,
    };

    std::int32_t type = Other;
    std::basic_string<C> displayName;
    std::basic_string<C> language;
    std::basic_string<C> country;
    // Relative to the languages folder.
    std::basic_string<C> file;
    std::basic_string<C> description;
};

} // namespace nimbral::i18n::internal
