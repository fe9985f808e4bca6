#pragma once

#include "err/Result.h"

#include <QLocale>

#include <string>

// The language the user selected, as the rest of the program and Qt see it. The translation manager holds it; these
// functions are the one place that turns it into a QLocale and that makes Qt follow it.
namespace nimbral::i18n {

// The QLocale of the translation manager's language and country; numbers and dates shown with the program's texts
// are written with it. English (United States) while the manager has no language. Safe from any thread.
QLocale selectedLocale();

// Switches the translation manager to the language (forced reload) and makes Qt follow the manager's language: the
// default QLocale (dates, month names and numbers that Qt's widgets write) and, when the application exists, a
// LanguageChange event so that the widgets word themselves again. A failed switch has changed the texts too
// (they are the source texts then), so Qt follows whatever the result. The manager's result. Call it on the GUI
// thread.
gen::Result selectLanguage(std::string const& isoLanguage, std::string const& isoCountry);

} // namespace nimbral::i18n
