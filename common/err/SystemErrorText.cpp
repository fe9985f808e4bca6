#include "err/SystemErrorText.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace nimbral::err {

namespace internal {

std::string strerrorText(char const* gnuResult, char const* /*buffer*/)
{
    return gnuResult != nullptr ? std::string(gnuResult) : std::string();
}

std::string strerrorText(int posixResult, char const* buffer)
{
    return posixResult == 0 ? std::string(buffer) : std::string();
}

} // namespace internal

namespace {

// text with every ASCII letter turned by toCase (tolower, toupper).
std::string inCase(std::string text, int (*toCase)(int))
{
    for (char& c : text)
        c = static_cast<char>(toCase(static_cast<unsigned char>(c)));
    return text;
}

// A locale for one language's messages: its LC_MESSAGES picks the translation, its LC_CTYPE makes the text UTF-8
// (with the "C" character type the translation's non-ASCII letters would be lost). Null where the system has no
// UTF-8 locale of that language. The names tried: language and country, the language's own country ("de_DE" for
// German of Switzerland: the same messages), each with the UTF-8 code set spelt the two usual ways, then as named.
locale_t makeMessagesLocale(std::string const& language, std::string const& country)
{
    std::string const lower = inCase(language, ::tolower);
    // English is the messages' own language: the "C" locale gives it whatever the LANGUAGE variable asks for.
    if (lower.empty() || lower == "en")
        return nullptr;
    std::string const upper = inCase(country.empty() ? language : country, ::toupper);
    std::string const ownCountry = inCase(language, ::toupper);
    std::vector<std::string> bases{lower + "_" + upper};
    if (ownCountry != upper)
        bases.push_back(lower + "_" + ownCountry);
    std::vector<std::string> names;
    for (std::string const& base : bases) {
        names.push_back(base + ".UTF-8");
        names.push_back(base + ".utf8");
        names.push_back(base);
    }
    names.push_back(lower);
    for (std::string const& name : names) {
        locale_t const made = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name.c_str(), nullptr);
        if (made == nullptr)
            continue;
        if (std::strcmp(::nl_langinfo_l(CODESET, made), "UTF-8") == 0)
            return made;
        ::freelocale(made);
    }
    return nullptr;
}

// The "C" locale: glibc's messages untranslated, which are English.
locale_t englishLocale()
{
    static locale_t const english = ::newlocale(LC_ALL_MASK, "C", nullptr);
    return english;
}

// Locales are made once per language and kept for the life of the process: a text being looked up on one thread
// may still use the locale of a language another thread has just left.
class CMessagesLocales
{
public:
    // The language's locale; null where the system has none.
    locale_t find(std::string const& language, std::string const& country)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        std::string const key = language + "_" + country;
        auto found = m_made.find(key);
        if (found == m_made.end())
            found = m_made.emplace(key, makeMessagesLocale(language, country)).first;
        return found->second;
    }

    void select(std::string const& language, std::string const& country)
    {
        locale_t const made = find(language, country);
        std::lock_guard<std::mutex> guard(m_mutex);
        m_selected = made;
    }

    locale_t selected()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_selected;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, locale_t> m_made;
    locale_t m_selected = nullptr;
};

// Never destroyed: a thread still looking a text up while the process ends keeps its locale.
CMessagesLocales& messagesLocales()
{
    static CMessagesLocales* const locales = new CMessagesLocales;
    return *locales;
}

std::string textIn(int errnum, locale_t locale)
{
    if (locale == nullptr)
        locale = englishLocale();
    if (locale == nullptr)
        return systemErrorText(errnum);
    char const* text = ::strerror_l(errnum, locale);
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

std::string systemErrorText(int errnum)
{
    constexpr size_t BufferSize = 2048;
    // One spare zero byte after the buffer so the text is terminated even when it fills the buffer.
    char buffer[BufferSize + 1] = {};
    return internal::strerrorText(::strerror_r(errnum, buffer, BufferSize), buffer);
}

std::string userSystemErrorText(int errnum)
{
    return textIn(errnum, messagesLocales().selected());
}

void setUserTextLanguage(std::string const& isoLanguage, std::string const& isoCountry)
{
    messagesLocales().select(isoLanguage, isoCountry);
}

std::string systemErrorText(int errnum, std::string const& isoLanguage, std::string const& isoCountry)
{
    return textIn(errnum, messagesLocales().find(isoLanguage, isoCountry));
}

bool hasSystemLocale(std::string const& isoLanguage, std::string const& isoCountry)
{
    return messagesLocales().find(isoLanguage, isoCountry) != nullptr;
}

} // namespace nimbral::err
