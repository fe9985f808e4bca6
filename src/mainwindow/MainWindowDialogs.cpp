// The window's modal dialogs: file choice, questions, password and key, algorithm, information and options.
#include "mainwindow/MainWindow.h"

#include "dialogs/AboutDialog.h"
#include "dialogs/AlgInfoDialog.h"
#include "dialogs/KeyboardShortcutInfoDialog.h"
#include "dialogs/SecretWipe.h"
#include "dialogs/SetAlgDialog.h"
#include "dialogs/SetKeyAndIvDialog.h"
#include "dialogs/SetPasswordDialog.h"
#include "mainwindow/LocaleIds.h"
#include "mainwindow/TypeAhead.h"
#include "options/AppOptions.h"
#include "options/AppSettings.h"
#include "options/OptionsDialog.h"
#include "tables/OfferedAlgs.h"
#include "tables/SettingsKeys.h"
#include "widgets/SelectAlgFrame.h"

#include <QMessageBox>

#include <mutex>

// Only an explicit Yes gives true. No is the default button, so pressing Enter answers no, and any
// other way the box is closed also gives false.
bool CMainWindow::askYesNo(QString const& title, QString const& text)
{
    return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

// Fills the dialog with the direction's choices and hands back the changed ones through ask. A
// cancel writes nothing back, so ask keeps the caller's values for another pass. A switch to key
// and IV writes back the ticks but leaves ask.password as it was.
CMainWindow::EPasswordAnswer CMainWindow::askPassword(SSecretAsk& ask)
{
    CSetPasswordDialog dialog(this);
    // Only encryption offers salt and password confirmation; decryption gets the algorithm, the
    // rewrite tick and the two display choices.
    if (ask.encrypt) {
        dialog.setDialogEncryptOptions(
            ask.alg, ask.useSalt, ask.rewrite, ask.showAdvanced, ask.showPassword, ask.requireConfirm);
    } else {
        dialog.setDialogDecryptOptions(ask.alg, ask.rewrite, ask.showAdvanced, ask.showPassword);
    }
    dialog.setOutputExists(ask.outputExists);
    // Keys typed while the job was being prepared go to this dialog. m_typeAhead is dereferenced
    // without a test, so it must be set before any job asks for a secret.
    m_typeAhead->expect(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return EPasswordAnswer::Cancelled;
    // Salt is read back only for encryption, the only direction whose dialog was given it.
    if (ask.encrypt)
        ask.useSalt = dialog.cryptoUseSalt();
    // The rewrite tick is read back before the switch test, so it carries over into the key and IV
    // dialog when the user switches.
    ask.rewrite = dialog.cryptoRewriteOutputFile();
    if (dialog.isSwitchedToAdvancedMode())
        return EPasswordAnswer::SwitchToKeyAndIv;
    // The password reaches ask.password as UTF-8 bytes. Its length comes from the byte array, so a
    // password holding a zero character is still copied in full.
    QString password = dialog.cryptoPassword();
    QByteArray utf8 = password.toUtf8();
    ask.password.assign(utf8.constData(), std::size_t(utf8.size()));
    // Both temporaries are wiped once copied, so the plain text stays only in ask.password.
    thisapp::internal::wipeSecret(utf8);
    thisapp::internal::wipeSecret(password);
    return EPasswordAnswer::Password;
}

// Unlike askPassword, the key and IV go into the dialog and come back out even on a switch. A key
// typed, then a switch to password and back, is shown again from ask. A cancel leaves ask
// untouched.
CMainWindow::EKeyAndIvAnswer CMainWindow::askKeyAndIv(SSecretAsk& ask)
{
    // A window of its own, without a parent; it lives on this stack for one pass, so nothing of it outlives the pass.
    CSetKeyAndIvDialog dialog;
    if (ask.encrypt)
        dialog.setDialogEncryptOptions(ask.alg, ask.keySize, ask.ivSize, ask.useSalt, ask.rewrite);
    else
        dialog.setDialogDecryptOptions(ask.alg, ask.keySize, ask.ivSize, ask.rewrite);
    dialog.setCryptoIv(ask.iv);
    dialog.setCryptoKey(ask.key);
    dialog.setOutputExists(ask.outputExists);
    // As for the password, keys typed ahead are handed to this dialog.
    m_typeAhead->expect(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return EKeyAndIvAnswer::Cancelled;
    if (ask.encrypt)
        ask.useSalt = dialog.cryptoUseSalt();
    ask.rewrite = dialog.cryptoRewriteOutputFile();
    ask.iv = dialog.cryptoIv();
    ask.key = dialog.cryptoKey();
    // The switch is tested only after key, IV and ticks have been written into ask, so the caller
    // gets them either way.
    return dialog.isSwitchedToNormalMode() ? EKeyAndIvAnswer::SwitchToPassword : EKeyAndIvAnswer::KeyAndIv;
}

// The dialog opens on the offered default, not on the algorithm the frame currently shows.
void CMainWindow::onUiSetAlgorithm()
{
    CSetAlgDialog dialog(this);
    dialog.setCryptoAlgProvider(this);
    dialog.setSelectedCryptoAlg(offeredDefaultAlgorithm());
    if (dialog.exec() != QDialog::Accepted)
        return;
    SAlg const alg = dialog.selectedCryptoAlg();
    // A choice with no library or no algorithm, or one the provider reports as disabled, is
    // dropped silently: it is neither stored nor selected.
    if (alg.lib == nimbral::crypto::ECryptoLib::None || alg.alg == nimbral::crypto::ESymAlg::None
        || !isEnabledCryptoAlg(alg))
        return;
    // The library and the algorithm are stored as two separate integers under their own keys, and
    // only when the dialog's default tick is set.
    if (dialog.selectedCryptoAlgAsDefault()) {
        CAppSettings settings;
        settings.setValue(thisapp::kKeyDefaultCryptoLibrary, QVariant(int(alg.lib)));
        settings.setValue(thisapp::kKeyDefaultCryptoAlgorithm, QVariant(int(alg.alg)));
    }
    // Without the frame the choice is only stored, if at all.
    if (m_selectAlgFrame != nullptr)
        m_selectAlgFrame->setSelectedCryptoAlg(alg);
}

// The bool from getDefaultCryptoAlgorithm is not tested: alg starts as kDefaultCryptoAlg and keeps
// whatever that call leaves in it. Unlike offeredDefaultAlgorithm, there is no enabled check, so
// the options dialog can show a stored algorithm the provider disables.
CMainWindow::SAlg CMainWindow::defaultAlgorithmForOptions() const
{
    SAlg alg = thisapp::kDefaultCryptoAlg;
    getDefaultCryptoAlgorithm(alg);
    return alg;
}

// The stored value is returned only when it is both there and enabled; a stored but disabled
// algorithm falls back to kDefaultCryptoAlg.
CMainWindow::SAlg CMainWindow::offeredDefaultAlgorithm() const
{
    SAlg stored;
    if (getDefaultCryptoAlgorithm(stored) && isEnabledCryptoAlg(stored))
        return stored;
    return thisapp::kDefaultCryptoAlg;
}

void CMainWindow::onUiShowAlgorithmsInfo()
{
    // The dialog reads the algorithm list and names through this window's ICryptoAlgProvider
    // methods.
    CAlgInfoDialog dialog(this);
    dialog.setCryptoAlgProvider(this);
    dialog.exec();
}

void CMainWindow::onUiShowKeyboardShortcuts()
{
    CkeyboardShortcutInfoDialog dialog(this);
    dialog.exec();
}

void CMainWindow::onUiAbout()
{
    CAboutDialog dialog(this);
    dialog.exec();
}

// Every field is filled from the stored settings, each with its own default where the key is
// absent. The answers are gathered only when OK is pressed and are handed as one set to
// onAppOptionsChanged; a cancel changes nothing.
void CMainWindow::onUiShowOptions()
{
    COptionsDialog dialog(this);
    dialog.setLocaleCallback(this);
    dialog.setCryptoAlgProvider(this);
    dialog.setOptionsChangedCallback(this);

    CAppSettings settings;
    // Both helpers capture this one settings object, so all reads below go through it.
    auto readBool = [&settings](QString const& key, bool def) { return settings.value(key, QVariant(def)).toBool(); };
    auto readText
        = [&settings](QString const& key, QString const& def) { return settings.value(key, QVariant(def)).toString(); };
    dialog.options_setIntergateToContextMenu(readBool(thisapp::kKeyIntegrateToShellContextMenu, true));
    dialog.options_setAddToSendMenu(readBool(thisapp::kKeyAddToSendMenu, true));
    int const localeId = settings.value(thisapp::kKeyLocaleId, QVariant(int(thisapp::kDefaultLocaleId))).toInt();
    // An id that isKnownLocaleId rejects, including an absent key read as kDefaultLocaleId, is
    // shown as the default locale. A known one is widened through std::uint32_t.
    dialog.options_setLocaleId(thisapp::internal::isKnownLocaleId(localeId)
            ? static_cast<unsigned long>(static_cast<std::uint32_t>(localeId))
            : static_cast<unsigned long>(thisapp::kDefaultLocaleId));
    dialog.options_setDefaultAlgorithm(defaultAlgorithmForOptions());
    dialog.options_setUseDefaultAlgorithmAtStarting(readBool(thisapp::kKeyUseDefaultAlgorithmAtStarting, true));
    int level = settings.value(thisapp::kKeyLogLevel, QVariant(int(0))).toInt();
    // A stored level outside Off..Trace, for example 99 or -1, is shown as Off. An absent key
    // reads as 0.
    if (level < nimbral::logger::Off || level > nimbral::logger::Trace)
        level = nimbral::logger::Off;
    dialog.options_setLogLevel(static_cast<nimbral::logger::ELogLevel>(level));
    dialog.options_setUseLogFile(readBool(thisapp::kKeyUseLogFile, false));
    // The log file path is not a stored option here; it comes from logFilePath().
    dialog.options_setAppLogFilePath(logFilePath());
    dialog.setTranslationListProvider(this);
    dialog.options_setUseSalt(readBool(thisapp::kKeyUseSalt, false));
    dialog.options_setRewriteOutputFile(readBool(thisapp::kKeyRewriteOutputFile, false));
    dialog.options_setShowAdvancedPasswordOptions(readBool(thisapp::kKeyShowAdvancedPasswordOptions, true));
    dialog.options_setShowPassword(readBool(thisapp::kKeyShowPassword, false));
    dialog.options_setShowConfirmDialog(readBool(thisapp::kKeyShowConfirmDialog, true));
    dialog.options_setRequireConfirmPassword(readBool(thisapp::kKeyUseConfirmPassword, true));
    dialog.options_setUseOutputFileAutogenerator(readBool(thisapp::kKeyUseOutputFileAutogenerator, true));
    dialog.options_setOutputDirPath(readText(thisapp::kKeyOutputDirPath, thisapp::kDefaultOutputDirPath));
    dialog.options_setUseDefaultOutputDir(readBool(thisapp::kKeyUseDefaultOutputDir, false));
    dialog.options_setDeleteSourceFileAfterEncryption(readBool(thisapp::kKeyDeleteSourceFileAfterEncryption, false));
    dialog.options_setConfirmDeleteSourceFileAfterEncryption(
        readBool(thisapp::kKeyConfirmDeleteSourceFileAfterEncryption, true));
    dialog.options_setEncFileNameAddExt(readBool(thisapp::kKeyEncFileNameAddExt, true));
    dialog.options_setEncFileNameAddSuffix(readBool(thisapp::kKeyEncFileNameAddSuffix, false));
    dialog.options_setEncFileNameAddPrefix(readBool(thisapp::kKeyEncFileNameAddPrefix, false));
    dialog.options_setEncFileNameAddDate(readBool(thisapp::kKeyEncFileNameAddDate, false));
    dialog.options_setEncFileNameExt(readText(thisapp::kKeyEncFileNameExt, thisapp::kDefaultEncFileNameExt));
    dialog.options_setEncFileNameSuffix(readText(thisapp::kKeyEncFileNameSuffix, thisapp::kDefaultEncFileNameSuffix));
    dialog.options_setEncFileNamePrefix(readText(thisapp::kKeyEncFileNamePrefix, thisapp::kDefaultEncFileNamePrefix));
    dialog.options_setDecFileNameAddExt(readBool(thisapp::kKeyDecFileNameAddExt, true));
    dialog.options_setDecFileNameAddSuffix(readBool(thisapp::kKeyDecFileNameAddSuffix, false));
    dialog.options_setDecFileNameAddPrefix(readBool(thisapp::kKeyDecFileNameAddPrefix, false));
    dialog.options_setDecFileNameAddDate(readBool(thisapp::kKeyDecFileNameAddDate, false));
    dialog.options_setDecFileNameExt(readText(thisapp::kKeyDecFileNameExt, thisapp::kDefaultDecFileNameExt));
    dialog.options_setDecFileNameSuffix(readText(thisapp::kKeyDecFileNameSuffix, thisapp::kDefaultDecFileNameSuffix));
    dialog.options_setDecFileNamePrefix(readText(thisapp::kKeyDecFileNamePrefix, thisapp::kDefaultDecFileNamePrefix));
    // The proxy settings are loaded again just before netProxy() is read, so the dialog gets the
    // values now stored.
    loadNetProxySettings();
    dialog.options_setProxy(netProxy());
    dialog.options_setProxySelectType(m_proxySelectType.get());

    if (dialog.exec() != QDialog::Accepted)
        return;
    // Every field is copied, changed or not; nothing is compared with the earlier values here.
    thisapp::SAppOptions options;
    options.intergateToContextMenu = dialog.options_intergateToContextMenu();
    options.addToSendMenu = dialog.options_addToSendMenu();
    options.localeId = dialog.options_localeId();
    options.defaultAlgorithm = dialog.options_defaultAlgorithm();
    options.useDefaultAlgorithmAtStarting = dialog.options_useDefaultAlgorithmAtStarting();
    options.logLevel = dialog.options_logLevel();
    options.useLogFile = dialog.options_useLogFile();
    options.useSalt = dialog.options_useSalt();
    options.rewriteOutputFile = dialog.options_rewriteOutputFile();
    options.showAdvancedPasswordOptions = dialog.options_showAdvancedPasswordOptions();
    options.showPassword = dialog.options_showPassword();
    options.showConfirmDialog = dialog.options_showConfirmDialog();
    options.requireConfirmPassword = dialog.options_requireConfirmPassword();
    options.useOutputFileAutogenerator = dialog.options_useOutputFileAutogenerator();
    options.outputDirPath = dialog.options_outputDirPath();
    options.useDefaultOutputDir = dialog.options_useDefaultOutputDir();
    options.deleteSourceFileAfterEncryption = dialog.options_deleteSourceFileAfterEncryption();
    options.confirmDeleteSourceFileAfterEncryption = dialog.options_confirmDeleteSourceFileAfterEncryption();
    options.encFileNameAddExt = dialog.options_encFileNameAddExt();
    options.encFileNameAddSuffix = dialog.options_encFileNameAddSuffix();
    options.encFileNameAddPrefix = dialog.options_encFileNameAddPrefix();
    options.encFileNameAddDate = dialog.options_encFileNameAddDate();
    options.encFileNameExt = dialog.options_encFileNameExt();
    options.encFileNameSuffix = dialog.options_encFileNameSuffix();
    options.encFileNamePrefix = dialog.options_encFileNamePrefix();
    options.decFileNameAddExt = dialog.options_decFileNameAddExt();
    options.decFileNameAddSuffix = dialog.options_decFileNameAddSuffix();
    options.decFileNameAddPrefix = dialog.options_decFileNameAddPrefix();
    options.decFileNameAddDate = dialog.options_decFileNameAddDate();
    options.decFileNameExt = dialog.options_decFileNameExt();
    options.decFileNameSuffix = dialog.options_decFileNameSuffix();
    options.decFileNamePrefix = dialog.options_decFileNamePrefix();
    options.proxy = dialog.options_proxy();
    options.proxySelectType = dialog.options_proxySelectType();
    // This method makes the same call the dialog was given at setOptionsChangedCallback, so the
    // whole set is applied and stored through that one path.
    onAppOptionsChanged(options);
}
