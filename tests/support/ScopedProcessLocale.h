#pragma once

#include <clocale>
#include <string>

namespace qvtest {

// Under this locale the C library's 'I' and 'i' are not each other's case (nor towlower's): what the program compares
// without regard to case must not follow it. scripts/install-deps.sh generates it, so a missing one is a failure of
// the machine's set-up, never a reason to skip.
inline constexpr char kTurkishLocale[] = "tr_TR.UTF-8";
inline constexpr char kMissingTurkishLocale[]
    = "This system has no locale tr_TR.UTF-8: scripts/install-deps.sh generates it.";

// The C library's locale of the whole process (every category) for the life of the guard, as Qt sets the user's
// locale when the application object is made; the locale before comes back at the end.
class ScopedProcessLocale
{
public:
    explicit ScopedProcessLocale(char const* name)
        : m_old(std::setlocale(LC_ALL, nullptr))
        , m_set(std::setlocale(LC_ALL, name) != nullptr)
    { }
    ~ScopedProcessLocale() { std::setlocale(LC_ALL, m_old.c_str()); }
    ScopedProcessLocale(ScopedProcessLocale const&) = delete;
    ScopedProcessLocale& operator=(ScopedProcessLocale const&) = delete;

    // False when the system has no such locale; the process's locale is then unchanged.
    bool isSet() const { return m_set; }

private:
    std::string m_old;
    bool m_set;
};

} // namespace qvtest
