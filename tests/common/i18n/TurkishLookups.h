#pragma once

// Lookups in a German bundle under a Turkish locale, where the C library does not take 'I' and 'i' for each other's
// case: source texts and contexts that hold either letter, in their own case and in another.
namespace i18ntest {

struct SLookup
{
    char const* context;
    char const* source;
    char const* expected;
};

inline constexpr SLookup kLookupsUnderTurkish[] = {
    {"CMainWindow", "Input folder", "Eingabeordner"},
    {"CAlgInfoDialog", "Information about algorithms", "Informationen zu den Algorithmen"},
    {"cmainwindow", "input folder", "Eingabeordner"},
    {"CALGINFODIALOG", "INFORMATION ABOUT ALGORITHMS", "Informationen zu den Algorithmen"},
    {"CMainWindow", "Help", "Hilfe"},
    {"CMainWindow", "Key size", "Schl\xC3\xBCssell\xC3\xA4nge"},
};

} // namespace i18ntest
