#include "app/BaseApp.h"

#include "app/AppDataDir.h"
#include "file/PathUtils.h"
#include "file/StringUtils.h"
#include "i18n/FindLocale.h"
#include "i18n/I18nTrMgr.h"
#include "i18n/SelectedLanguage.h"
#include "logger/LogSender.h"
#include "settings/AppSettings.h"
#include "tables/LocaleTable.h"
#include "tables/ProductTable.h"
#include "tables/SettingsKeys.h"
#include "web/ProxySettingsKeys.h"

#include <QTextStream>

#include <sstream>

namespace nimbral {

using i18n::internal::AppTrMgr;
using i18n::internal::findLocale;
using i18n::internal::kDefaultLocale;
using i18n::internal::kLocales;
using str::equalsNoCase;

namespace {

// Proxy kind codes that survive loading; the program keeps them without interpreting them.
const std::int32_t kProxyTypes[] = {1, 2, 10, 20, 30, 50, 51};

std::string trimmedText(const QVariant& value)
{
    return value.toString().trimmed().toStdString();
}

struct DefaultCountry
{
    const char* language;
    const char* country;
};

// Languages whose first row in the locale table is not the country they are usually meant with.
const DefaultCountry kDefaultCountries[] = {
    {"en", "US"},
    {"el", "GR"},
    {"de", "DE"},
    {"fr", "FR"},
    {"es", "ES"},
    {"it", "IT"},
    {"pt", "PT"},
    {"ru", "RU"},
};

} // namespace

CBaseAppWithoutActivation::CBaseAppWithoutActivation()
    : m_locale(kDefaultLocale)
    , m_proxySelectType(web::NoProxy)
{
    logger::internal::LogSender<char>::instance()->setLevel(0);
}

CBaseAppWithoutActivation::~CBaseAppWithoutActivation()
{
    logger::internal::LogSender<char>::instance()->setLevel(0);
    logger::internal::LogSender<char>::instance()->appenders().clear();
    logger::internal::LogSender<char>::instance()->release();
}

// Start-up and the options handler switch the manager directly, so the locale follows the manager's
// language whenever it names a row of the table and the switch to it succeeded. The manager takes the language it
// is asked for even when the switch fails; a switch that succeeds has read the translation list, which always
// holds an entry then, and one that fails has left the list empty. A refused language is thus not current, and
// asking for it again tries again.
CBaseAppWithoutActivation::Locale CBaseAppWithoutActivation::locale() const
{
    Locale current = m_locale.get();
    i18n::internal::IStrBundleMgr<char>* manager = AppTrMgr::instance();
    if (manager == nullptr)
        return current;
    const std::string language = manager->language();
    const std::string country = manager->country();
    if (language.empty() || (equalsNoCase(language, current.isoLanguage) && equalsNoCase(country, current.isoCountry))
        || manager->translationCount() == 0)
        return current;
    if (findLocale(current, language, country))
        m_locale.set(current);
    return current;
}

std::string CBaseAppWithoutActivation::translate(const char* context, const char* sourceText) const
{
    return AppTrMgr::instance()->translate(context, sourceText);
}

int CBaseAppWithoutActivation::translationCount() const
{
    return AppTrMgr::instance()->translationCount();
}

bool CBaseAppWithoutActivation::translationAt(i18n::internal::Translation<char>& out, int index) const
{
    return AppTrMgr::instance()->translationAt(out, index);
}

bool CBaseAppWithoutActivation::onGetApplicationSettings(const char* /*key*/, QVariant /*value*/, QVariant& /*out*/)
{
    return false;
}

bool CBaseAppWithoutActivation::onSetApplicationSettings(const char* /*key*/, QVariant /*value*/, QVariant& /*out*/)
{
    return false;
}

void CBaseAppWithoutActivation::onLocaleChanged(
    const std::string& isoLanguage, const std::string& isoCountry, std::int64_t param)
{
    i18n::internal::IStrBundleMgr<char>* manager = AppTrMgr::instance();
    if (manager == nullptr || isCurrentLocale(isoLanguage, isoCountry))
        return;
    std::string country = isoCountry;
    completeCountry(isoLanguage, country);

    Locale row = kDefaultLocale;
    const bool isDefault
        = equalsNoCase(isoLanguage, kDefaultLocale.isoLanguage) && equalsNoCase(country, kDefaultLocale.isoCountry);
    if (!isDefault && !findLocale(row, isoLanguage, country))
        return;
    // The default language goes through the manager too, so that its language and its translation list
    // (with the English entry) stay in step with this locale.
    if (i18n::selectLanguage(row.isoLanguage, row.isoCountry).isSet()) {
        // English needs no file: with a list that cannot be read the emptied manager shows the source texts, which
        // are English, so the switch to it still counts. Another language is not applied.
        if (!isDefault)
            return;
        manager->clear();
    }
    m_locale.set(row);

    AppSettings settings(productId());
    settings.setValue(thisapp::kKeyLocaleId, QVariant(static_cast<qulonglong>(row.lcid)));
    notify(i18n::internal::LocaleChange<char>(row.isoLanguage, row.isoCountry, param));
}

bool CBaseAppWithoutActivation::isCurrentLocale(const std::string& isoLanguage, const std::string& isoCountry) const
{
    std::string country = isoCountry;
    completeCountry(isoLanguage, country);
    Locale current = locale();
    return equalsNoCase(current.isoLanguage, isoLanguage) && equalsNoCase(current.isoCountry, country);
}

bool CBaseAppWithoutActivation::completeCountry(const std::string& isoLanguage, std::string& isoCountry)
{
    str::trim(isoCountry);
    if (!isoCountry.empty())
        return false;
    for (const DefaultCountry& entry : kDefaultCountries) {
        if (equalsNoCase(isoLanguage, entry.language)) {
            isoCountry = entry.country;
            return true;
        }
    }
    for (const Locale* row : kLocales) {
        if (equalsNoCase(isoLanguage, row->isoLanguage)) {
            isoCountry = row->isoCountry;
            return true;
        }
    }
    return false;
}

web::internal::NetProxy<char> CBaseAppWithoutActivation::netProxy() const
{
    return m_netProxy.get();
}

void CBaseAppWithoutActivation::loadNetProxySettings()
{
    web::internal::NetProxy<char> proxy;
    int selection = web::NoProxy;
    {
        AppSettings settings(productId());
        proxy.server = trimmedText(settings.value(web::kKeyNetProxyServer, QString()));
        proxy.login = trimmedText(settings.value(web::kKeyNetProxyLogin, QString()));
        const QVariant stored = settings.value(web::kKeyNetProxyPassword, QString());
        QVariant password;
        proxy.password
            = trimmedText(onGetApplicationSettings(web::kKeyNetProxyPassword, stored, password) ? password : stored);
        proxy.port = settings.value(web::kKeyNetProxyPort, 0).toInt();
        const int type = settings.value(web::kKeyNetProxyType, 0).toInt();
        for (std::int32_t accepted : kProxyTypes) {
            if (type == accepted)
                proxy.type = type;
        }
        selection = settings.value(web::kKeyNetProxySelectType, 0).toInt();
    }
    m_netProxy.set(std::move(proxy));
    if (selection == web::NoProxy || selection == web::SystemProxy || selection == web::ManualProxy)
        m_proxySelectType.set(static_cast<web::EProxySelectType>(selection));
}

void CBaseAppWithoutActivation::saveNetProxySettings()
{
    const web::internal::NetProxy<char> proxy = m_netProxy.get();
    const int selection = m_proxySelectType.get();
    AppSettings settings(productId());
    settings.setValue(web::kKeyNetProxyServer, QString::fromStdString(proxy.server));
    settings.setValue(web::kKeyNetProxyLogin, QString::fromStdString(proxy.login));
    // The password never stands in the store as typed: when it cannot be enciphered it is not kept at all.
    const QVariant plain(QString::fromStdString(proxy.password));
    QVariant enciphered;
    settings.setValue(web::kKeyNetProxyPassword,
        onSetApplicationSettings(web::kKeyNetProxyPassword, plain, enciphered) ? enciphered : QVariant(QString()));
    settings.setValue(web::kKeyNetProxyPort, proxy.port);
    settings.setValue(web::kKeyNetProxyType, proxy.type);
    settings.setValue(web::kKeyNetProxySelectType, selection);
}

QString CBaseAppWithoutActivation::productName() const
{
    return QString::fromStdString(productNameById(productId()));
}

QString CBaseAppWithoutActivation::productVersionText() const
{
    std::uint64_t major = 0, minor = 0, patch = 0, build = 0;
    productVersion(major, minor, patch, build);
    std::ostringstream text;
    text << major << '.' << minor << '.' << patch << '.' << build;
    return QString::fromStdString(text.str());
}

QString CBaseAppWithoutActivation::appTitle() const
{
    QString name = productName();
    if (name.isEmpty())
        return {};
    return name + QStringLiteral(" v") + productVersionText();
}

QString CBaseAppWithoutActivation::logFilePath() const
{
    std::string path = appDataDir(0, productId(), false);
    if (path.empty())
        return {};
    path::join(path, str::lowerAscii(productNameById(productId())) + ".log");
    return QString::fromStdString(path);
}

} // namespace nimbral
