#pragma once

#include <string>

namespace nimbral::err {

// The system's description of an errno value in the process's own language (log lines); empty when the lookup fails.
std::string systemErrorText(int errnum);

// The description in the language the user reads the program in (setUserTextLanguage): the system's own translation
// where it has a UTF-8 locale of that language, English otherwise and until a language is chosen. Empty when the
// lookup fails. Safe from any thread.
std::string userSystemErrorText(int errnum);

// Makes userSystemErrorText answer in this language (ISO 639 language, ISO 3166 country; the country may be empty).
// Only the texts of this library follow it: the process's locale is never changed, as other threads use it.
void setUserTextLanguage(std::string const& isoLanguage, std::string const& isoCountry);

// The description in the given language, as userSystemErrorText gives it once that language is chosen.
std::string systemErrorText(int errnum, std::string const& isoLanguage, std::string const& isoCountry);

// Whether the system has a UTF-8 locale for the language, so that its messages can be given in it. Always false for
// English, which needs none: the untranslated messages are English.
bool hasSystemLocale(std::string const& isoLanguage, std::string const& isoCountry);

namespace internal {

// strerror_r comes in two shapes: GNU returns the text (which may live outside the buffer),
// POSIX fills the buffer and returns 0 on success. These adapters turn either into the text.
std::string strerrorText(char const* gnuResult, char const* buffer);
std::string strerrorText(int posixResult, char const* buffer);

} // namespace internal
} // namespace nimbral::err
