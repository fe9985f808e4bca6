#pragma once

#include "app/CallbackHolder.h"
#include "app/LocaleCallback.h"
#include "i18n/StrBundle.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"
#include "tables/Locale.h"
#include "web/NetProxy.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>

namespace nimbral {

// The base of the application's main window: the current locale, translation of texts, the translation
// list, language switching with its announcement, the proxy values, and the product's texts and paths.
// The application supplies its identity (productId, parentProductId, productVersion).
class CBaseAppWithoutActivation : public i18n::internal::ILocaleProvider<char>,
                                  public i18n::internal::IStrBundle<char>,
                                  public i18n::internal::ILocaleCallback<char>,
                                  public callback::CallbackHolder<i18n::internal::LocaleChange<char>>,
                                  public i18n::internal::ITranslationListProvider<char>
{
public:
    using Locale = i18n::internal::Locale<char>;

    CBaseAppWithoutActivation();
    ~CBaseAppWithoutActivation() override;

    // The locale whose texts the translation manager holds now; the default row until a language is set. A switch
    // that failed leaves it at the locale before.
    Locale locale() const override;
    virtual std::uint64_t productId() const = 0;
    virtual std::uint64_t parentProductId() const = 0;
    virtual void productVersion(
        std::uint64_t& major, std::uint64_t& minor, std::uint64_t& patch, std::uint64_t& build) const = 0;
    std::string translate(const char* context, const char* sourceText) const override;
    // Switches the translation manager to the language, stores the locale and the "LocaleId" setting and
    // announces the change; does nothing when the language is current, unknown, or fails to load. English never
    // fails: without a readable translation list the manager is emptied and English is stored and announced.
    void onLocaleChanged(const std::string& isoLanguage, const std::string& isoCountry, std::int64_t param) override;
    int translationCount() const override;
    bool translationAt(i18n::internal::Translation<char>& out, int index) const override;
    // Hooks for a settings value on its way in from (or out to) the store; true when out holds a replacement.
    virtual bool onGetApplicationSettings(const char* key, QVariant value, QVariant& out);
    virtual bool onSetApplicationSettings(const char* key, QVariant value, QVariant& out);

    bool isCurrentLocale(const std::string& isoLanguage, const std::string& isoCountry) const;
    // Trims the country; an empty one becomes the language's usual country. True when it was completed.
    static bool completeCountry(const std::string& isoLanguage, std::string& isoCountry);

    web::internal::NetProxy<char> netProxy() const;
    // Replaces the proxy record and selection with the six stored proxy keys; the stored password passes
    // through onGetApplicationSettings. The server, login and password load trimmed. An unknown type loads as 0, an
    // unknown selection keeps the current one.
    void loadNetProxySettings();
    // Writes the proxy record and selection to the six keys. The password is stored as onSetApplicationSettings
    // makes it; when that declines, an empty password is stored.
    void saveNetProxySettings();

    QString productName() const;
    QString productVersionText() const;
    QString appTitle() const;
    QString logFilePath() const;

protected:
    mutable sync::internal::SafeData<sync::Locker, Locale> m_locale;
    sync::internal::SafeData<sync::Locker, web::internal::NetProxy<char>> m_netProxy;
    sync::internal::SafeData<sync::Locker, web::EProxySelectType> m_proxySelectType;
};

class CBaseApp : public CBaseAppWithoutActivation
{
};

} // namespace nimbral
