/*
 * Turns the manager's language and country into a QLocale. After a language switch it sets Qt's
 * default locale and posts a LanguageChange event to the application object.
 */
#include "i18n/SelectedLanguage.h"

#include "i18n/I18nTrMgr.h"

#include <QCoreApplication>
#include <QEvent>

namespace nimbral::i18n {

QLocale selectedLocale()
{
    internal::IStrBundleMgr<char>* manager = internal::AppTrMgr::instance();
    std::string const language = manager->language();
    if (language.empty())
        return QLocale(QLocale::English, QLocale::UnitedStates);
    std::string const country = manager->country();
    // Builds a name such as "de_DE" from "de" and "DE", or only "de" when there is no country.
    return QLocale(QString::fromStdString(country.empty() ? language : language + "_" + country));
}

namespace {

void followSelectedLanguage()
{
    // Qt's widgets and dialogs write dates and numbers with the default locale: month and day names too.
    QLocale::setDefault(selectedLocale());
    // Without an application object no event is posted, but the default locale is set either way.
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
}

} // namespace

gen::Result selectLanguage(std::string const& isoLanguage, std::string const& isoCountry)
{
    // Qt follows even on failure, because the manager takes the language regardless.
    gen::Result const result = internal::AppTrMgr::instance()->setLocale(isoLanguage, isoCountry, true);
    followSelectedLanguage();
    return result;
}

} // namespace nimbral::i18n
