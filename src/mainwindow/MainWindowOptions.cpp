// The options dialog road: stored values into the dialog, a complete record back into the store and the window.
#include "mainwindow/MainWindow.h"

#include "i18n/SelectedLanguage.h"
#include "logger/LogSender.h"
#include "mainwindow/LocaleIds.h"
#include "options/AppOptions.h"
#include "options/AppSettings.h"
#include "tables/LocaleTable.h"
#include "tables/SettingsKeys.h"
#include "web/ProxyPasswordSetting.h"
#include "widgets/MenuMnemonics.h"
#include "widgets/SelectAlgFrame.h"

#include "ui_MainWindow.h"

#include <mutex>

namespace {

// Each flag is stored as a bool variant and each text as a QString variant, one key per option
// field.
void writeBool(CAppSettings& settings, QString const& key, bool value)
{
    settings.setValue(key, QVariant(value));
}

void writeText(CAppSettings& settings, QString const& key, QString const& value)
{
    settings.setValue(key, QVariant(value));
}

} // namespace

void CMainWindow::onAppOptionsChanged(thisapp::SAppOptions const& options)
{
    // The old shell values are read from this store before any write below replaces them.
    CAppSettings settings;
    // Computed before those two keys are overwritten. A missing key counts as true, so on a first
    // run with both options off this is a change and the shell integration runs at the end.
    bool const shellChanged = settings.value(thisapp::kKeyIntegrateToShellContextMenu, QVariant(true)).toBool()
            != options.intergateToContextMenu
        || settings.value(thisapp::kKeyAddToSendMenu, QVariant(true)).toBool() != options.addToSendMenu;

    writeBool(settings, thisapp::kKeyIntegrateToShellContextMenu, options.intergateToContextMenu);
    writeBool(settings, thisapp::kKeyAddToSendMenu, options.addToSendMenu);
    writeBool(settings, thisapp::kKeyUseDefaultAlgorithmAtStarting, options.useDefaultAlgorithmAtStarting);
    // Stored as the enum's int value, the same int that is handed to the log sender below.
    settings.setValue(thisapp::kKeyLogLevel, QVariant(int(options.logLevel)));
    writeBool(settings, thisapp::kKeyUseLogFile, options.useLogFile);
    writeBool(settings, thisapp::kKeyUseSalt, options.useSalt);
    writeBool(settings, thisapp::kKeyRewriteOutputFile, options.rewriteOutputFile);
    writeBool(settings, thisapp::kKeyShowAdvancedPasswordOptions, options.showAdvancedPasswordOptions);
    writeBool(settings, thisapp::kKeyShowPassword, options.showPassword);
    writeBool(settings, thisapp::kKeyShowConfirmDialog, options.showConfirmDialog);
    writeBool(settings, thisapp::kKeyUseConfirmPassword, options.requireConfirmPassword);
    writeBool(settings, thisapp::kKeyUseOutputFileAutogenerator, options.useOutputFileAutogenerator);
    writeText(settings, thisapp::kKeyOutputDirPath, options.outputDirPath);
    writeBool(settings, thisapp::kKeyUseDefaultOutputDir, options.useDefaultOutputDir);
    writeBool(settings, thisapp::kKeyDeleteSourceFileAfterEncryption, options.deleteSourceFileAfterEncryption);
    writeBool(
        settings, thisapp::kKeyConfirmDeleteSourceFileAfterEncryption, options.confirmDeleteSourceFileAfterEncryption);
    writeBool(settings, thisapp::kKeyEncFileNameAddExt, options.encFileNameAddExt);
    writeBool(settings, thisapp::kKeyEncFileNameAddSuffix, options.encFileNameAddSuffix);
    writeBool(settings, thisapp::kKeyEncFileNameAddPrefix, options.encFileNameAddPrefix);
    writeBool(settings, thisapp::kKeyEncFileNameAddDate, options.encFileNameAddDate);
    writeText(settings, thisapp::kKeyEncFileNameExt, options.encFileNameExt);
    writeText(settings, thisapp::kKeyEncFileNameSuffix, options.encFileNameSuffix);
    writeText(settings, thisapp::kKeyEncFileNamePrefix, options.encFileNamePrefix);
    writeBool(settings, thisapp::kKeyDecFileNameAddExt, options.decFileNameAddExt);
    writeBool(settings, thisapp::kKeyDecFileNameAddSuffix, options.decFileNameAddSuffix);
    writeBool(settings, thisapp::kKeyDecFileNameAddPrefix, options.decFileNameAddPrefix);
    writeBool(settings, thisapp::kKeyDecFileNameAddDate, options.decFileNameAddDate);
    writeText(settings, thisapp::kKeyDecFileNameExt, options.decFileNameExt);
    writeText(settings, thisapp::kKeyDecFileNameSuffix, options.decFileNameSuffix);
    writeText(settings, thisapp::kKeyDecFileNamePrefix, options.decFileNamePrefix);

    // The default algorithm is stored and selected in the frame only when both its library and
    // algorithm are set and isEnabledCryptoAlg accepts it; otherwise the stored default keeps its
    // old value.
    SAlg const alg = options.defaultAlgorithm;
    if (alg.lib != nimbral::crypto::ECryptoLib::None && alg.alg != nimbral::crypto::ESymAlg::None
        && isEnabledCryptoAlg(alg)) {
        settings.setValue(thisapp::kKeyDefaultCryptoLibrary, QVariant(int(alg.lib)));
        settings.setValue(thisapp::kKeyDefaultCryptoAlgorithm, QVariant(int(alg.alg)));
        m_selectAlgFrame->setSelectedCryptoAlg(alg);
    }

    // Applied at once to the shared sender. addFileLogAppender is called with the flag whether or
    // not it changed.
    nimbral::logger::internal::LogSender<char>::instance()->setLevel(int(options.logLevel));
    addFileLogAppender(options.useLogFile);

    // A missing key reads as kDefaultLocaleId. A stored id that isKnownLocaleId rejects never
    // counts as the same, so the language is selected again.
    int const storedLocale = settings.value(thisapp::kKeyLocaleId, QVariant(int(thisapp::kDefaultLocaleId))).toInt();
    bool const sameLocale = thisapp::internal::isKnownLocaleId(storedLocale)
        && static_cast<std::uint32_t>(storedLocale) == static_cast<std::uint32_t>(options.localeId);
    // There is no lookup when the locale is unchanged. When localeById returns null, nothing is
    // switched or stored.
    auto const* row = sameLocale ? nullptr : nimbral::i18n::internal::localeById(options.localeId);
    if (row != nullptr) {
        nimbral::i18n::internal::Locale<char> const locale = *row;
        nimbral::gen::Result const switched = nimbral::i18n::selectLanguage(locale.isoLanguage, locale.isoCountry);
        // The id is stored and the texts retranslated only after a successful switch. A failed
        // switch leaves the old id stored, so the next apply with the same options tries again.
        if (switched.isOk()) {
            settings.setValue(thisapp::kKeyLocaleId, QVariant(int(options.localeId)));
            retranslate();
        }
    }

    // Both proxy members are set before saveNetProxySettings is called.
    m_netProxy.set(options.proxy);
    m_proxySelectType.set(options.proxySelectType);
    saveNetProxySettings();

    // Both shell entries are redone when either flag changed, since shellChanged does not say
    // which one did.
    if (shellChanged) {
        integrateProgramToShellContextMenu();
        addProgramIntoSendToMenu();
    }
}

// The output details, the output caption (beyond the form's own text) and the message line keep what they show until
// they are next written.
void CMainWindow::retranslate()
{
    // The form's texts come first. The mnemonics are added after retranslateUi has reset the menu
    // titles, then the input details and the title are rewritten in the new language.
    m_ui->retranslateUi(this);
    thisapp::addMenuMnemonics(m_ui->menuBar);
    m_selectAlgFrame->retranslateUi();
    m_shellHelper.retranslateUi();
    printInputFileDetails();
    setWindowTitle(appTitle());
}

// This is the reading hook for stored settings. decipherProxyPasswordSetting gets a password text
// derived from productId, fills out, and its result is returned unchanged.
bool CMainWindow::onGetApplicationSettings(const char* key, QVariant value, QVariant& out)
{
    return nimbral::web::decipherProxyPasswordSetting(
        key, value, out, nimbral::web::settingTextPassword(static_cast<unsigned long>(productId())));
}

// This is the writing counterpart, and it builds the same productId-based password text as the
// reading hook above.
bool CMainWindow::onSetApplicationSettings(const char* key, QVariant value, QVariant& out)
{
    return nimbral::web::encipherProxyPasswordSetting(
        key, value, out, nimbral::web::settingTextPassword(static_cast<unsigned long>(productId())));
}
