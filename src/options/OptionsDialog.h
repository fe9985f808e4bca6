#pragma once

#include "dialogs/DialogFrame.h"
#include "err/Result.h"
#include "options/AppOptions.h"
#include "options/DetachedNetworkCheck.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"
#include "tables/Locale.h"
#include "thread/Thread.h"
#include "web/NetProxy.h"

#include <QDialog>
#include <QPalette>
#include <QString>

#include <memory>
#include <string>

class QListWidget;
class Ui_COptionsDialog;

namespace nimbral::i18n::internal {
template <class C>
class ITranslationListProvider;
template <class C>
class ILocaleCallback;
} // namespace nimbral::i18n::internal

namespace thisapp {
class IAppOptionsChanged;
class ICryptoAlgProvider;
} // namespace thisapp

// Defines options_<field>() and options_set<Field>() for one field of thisapp::SAppOptions.
#define QV_OPTION_BY_VALUE(Type, field, Field)                                                                         \
    Type options_##field() const                                                                                       \
    {                                                                                                                  \
        return m_options.field;                                                                                        \
    }                                                                                                                  \
    void options_set##Field(Type value)                                                                                \
    {                                                                                                                  \
        m_options.field = value;                                                                                       \
    }
#define QV_OPTION_BY_REF(Type, field, Field)                                                                           \
    Type options_##field() const                                                                                       \
    {                                                                                                                  \
        return m_options.field;                                                                                        \
    }                                                                                                                  \
    void options_set##Field(Type const& value)                                                                         \
    {                                                                                                                  \
        m_options.field = value;                                                                                       \
    }

// The modal dialog in which the user edits every option. The opener hands it the stored values through the
// setters before exec and reads them back through the getters after OK; Apply hands a complete record to the
// options callback while the dialog stays open. The dialog itself never touches the settings store.
// Two worker threads of its own run the system-proxy query (id 1) and the network check (id 2); they report
// through the four notify signals, which reach the dialog queued on the GUI thread.
class COptionsDialog : public QDialog, public nimbral::thread::IRunnable
{
    Q_OBJECT

public:
    using SAlg = nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg>;
    using NetProxy = nimbral::web::internal::NetProxy<char>;
    using EProxySelectType = nimbral::web::EProxySelectType;

    static constexpr unsigned long kSystemProxyThreadId = 1;
    static constexpr unsigned long kCheckNetworkThreadId = 2;

    struct SGetSystemProxySettings
    {
        NetProxy proxy;
        nimbral::gen::Result result;
    };

    struct SCheckNetworkConnection
    {
        // Counts the clicks that started a check: a finished notice with an older count than the record's belongs
        // to an earlier check, and the record then holds a newer check's state.
        quint64 generation = 0;
        NetProxy proxy;
        nimbral::gen::Result3 result;
    };

    explicit COptionsDialog(QWidget* parent = nullptr);
    ~COptionsDialog() override;

    void setTranslationListProvider(nimbral::i18n::internal::ITranslationListProvider<char>* provider);
    void setLocaleCallback(nimbral::i18n::internal::ILocaleCallback<char>* callback);
    void setCryptoAlgProvider(thisapp::ICryptoAlgProvider* provider);
    void setOptionsChangedCallback(thisapp::IAppOptionsChanged* callback);
    // The network check the dialog runs; null restores the built-in one. Shared with the check's thread, which
    // may outlive the dialog.
    void setNetworkCheck(std::shared_ptr<thisapp::INetworkCheck> check);
    // The thread the network check runs on, with this dialog as its runnable; it must answer to the check's thread
    // id. To be set before a check starts.
    void setCheckThread(std::unique_ptr<nimbral::thread::IThread> thread);

    // Setters only store: the controls take the values at the first show.
    QV_OPTION_BY_VALUE(bool, intergateToContextMenu, IntergateToContextMenu)
    QV_OPTION_BY_VALUE(bool, addToSendMenu, AddToSendMenu)
    QV_OPTION_BY_VALUE(unsigned long, localeId, LocaleId)
    QV_OPTION_BY_VALUE(SAlg, defaultAlgorithm, DefaultAlgorithm)
    QV_OPTION_BY_VALUE(bool, useDefaultAlgorithmAtStarting, UseDefaultAlgorithmAtStarting)
    QV_OPTION_BY_VALUE(nimbral::logger::ELogLevel, logLevel, LogLevel)
    QV_OPTION_BY_VALUE(bool, useLogFile, UseLogFile)
    QV_OPTION_BY_REF(QString, appFontName, AppFontName)
    QV_OPTION_BY_VALUE(int, appFontSize, AppFontSize)
    QV_OPTION_BY_REF(NetProxy, proxy, Proxy)
    QV_OPTION_BY_VALUE(EProxySelectType, proxySelectType, ProxySelectType)
    QV_OPTION_BY_VALUE(bool, useSalt, UseSalt)
    QV_OPTION_BY_VALUE(bool, rewriteOutputFile, RewriteOutputFile)
    QV_OPTION_BY_VALUE(bool, showAdvancedPasswordOptions, ShowAdvancedPasswordOptions)
    QV_OPTION_BY_VALUE(bool, useOutputFileAutogenerator, UseOutputFileAutogenerator)
    QV_OPTION_BY_VALUE(bool, showPassword, ShowPassword)
    QV_OPTION_BY_VALUE(bool, showConfirmDialog, ShowConfirmDialog)
    QV_OPTION_BY_VALUE(bool, requireConfirmPassword, RequireConfirmPassword)
    QV_OPTION_BY_REF(QString, outputDirPath, OutputDirPath)
    QV_OPTION_BY_VALUE(bool, useDefaultOutputDir, UseDefaultOutputDir)
    QV_OPTION_BY_VALUE(bool, deleteSourceFileAfterEncryption, DeleteSourceFileAfterEncryption)
    QV_OPTION_BY_VALUE(bool, confirmDeleteSourceFileAfterEncryption, ConfirmDeleteSourceFileAfterEncryption)
    QV_OPTION_BY_VALUE(bool, encFileNameAddExt, EncFileNameAddExt)
    QV_OPTION_BY_VALUE(bool, encFileNameAddSuffix, EncFileNameAddSuffix)
    QV_OPTION_BY_VALUE(bool, encFileNameAddPrefix, EncFileNameAddPrefix)
    QV_OPTION_BY_VALUE(bool, encFileNameAddDate, EncFileNameAddDate)
    QV_OPTION_BY_REF(QString, encFileNameExt, EncFileNameExt)
    QV_OPTION_BY_REF(QString, encFileNameSuffix, EncFileNameSuffix)
    QV_OPTION_BY_REF(QString, encFileNamePrefix, EncFileNamePrefix)
    QV_OPTION_BY_VALUE(bool, decFileNameAddExt, DecFileNameAddExt)
    QV_OPTION_BY_VALUE(bool, decFileNameAddSuffix, DecFileNameAddSuffix)
    QV_OPTION_BY_VALUE(bool, decFileNameAddPrefix, DecFileNameAddPrefix)
    QV_OPTION_BY_VALUE(bool, decFileNameAddDate, DecFileNameAddDate)
    QV_OPTION_BY_REF(QString, decFileNameExt, DecFileNameExt)
    QV_OPTION_BY_REF(QString, decFileNameSuffix, DecFileNameSuffix)
    QV_OPTION_BY_REF(QString, decFileNamePrefix, DecFileNamePrefix)
    void options_setAppLogFilePath(QString const& path) { m_appLogFilePath = path; }

    // Controls into the option members; the second form then copies the members into the record (fonts excepted).
    void updateMemberValues();
    void updateMemberValues(thisapp::SAppOptions& options);

    // The locale identifier of a language-combo item; false outside the list or for an identifier without a
    // row in the locale table.
    bool item2language(unsigned long& lcid, int index) const;

    bool currentUiProxySelectType(EProxySelectType& type) const;
    // The proxy fields, each trimmed, the port as a decimal number (0 when it is none).
    void currentUiProxySettings(NetProxy& proxy) const;
    void updateProxyUiControls();

    nimbral::gen::Result run(unsigned long threadId, long long param) override;

    // The form, for the opener's tests and for the pages that other code fills.
    Ui_COptionsDialog* ui() const { return m_ui; }

signals:
    void notifyQuerySystemProxySettingsStarted();
    void notifyQuerySystemProxySettingsFinished();
    void notifyCheckNetworkConnectionStarted();
    // generation: the check's record, so that a verdict arriving after a later click is known as stale.
    void notifyCheckNetworkConnectionFinished(quint64 generation);

public slots:
    void onUiApply();
    void onUiOk();
    void onUiCancel();

    void onUiProxySelectTypeChanged(int index);
    void onUiOpenDefaultOutputDir();
    void onUiDeleteSourceFileAfterEncryptionChanged(int state);
    void onUiLanguageChanged(int index);
    void onUiEncFileNameAddExtChanged(int state);
    void onUiEncFileNameAddSuffixChanged(int state);
    void onUiEncFileNameAddPrefixChanged(int state);
    void onUiEncFileNameAddDateChanged(int state);
    void onUiEncFileNameExtChanged(QString const& text);
    void onUiEncFileNameSuffixChanged(QString const& text);
    void onUiEncFileNamePrefixChanged(QString const& text);
    void onUiDecFileNameAddExtChanged(int state);
    void onUiDecFileNameAddSuffixChanged(int state);
    void onUiDecFileNameAddPrefixChanged(int state);
    void onUiDecFileNameAddDateChanged(int state);
    void onUiDecFileNameExtChanged(QString const& text);
    void onUiDecFileNameSuffixChanged(QString const& text);
    void onUiDecFileNamePrefixChanged(QString const& text);
    void onUiViewLogFileClicked(QString const& link);
    void onUiSupportEmailClicked(QString const& link);

    void onUiCheckNetworkConnection();
    void onUiShowSystemProxySettings();
    void onUiQuerySystemProxySettingsStarted();
    void onUiQuerySystemProxySettingsFinished();
    void onUiCheckNetworkConnectionStarted();
    void onUiCheckNetworkConnectionFinished(quint64 generation);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // The folder chooser of the output-folder button; an empty answer means cancelled.
    virtual QString chooseDirectory(QString const& caption, QString const& startDir);
    // Opens the desktop's network settings; false when this desktop has none the program knows.
    virtual bool openSystemNetworkSettings();

private:
    void fillControls();
    void fillShortcutTable();
    void nameShortcuts();
    void nameProxyTypes();
    void showViewLogFileLink();
    void fillLogLevels();
    void fillLanguages();
    void fillProxyControls();
    void connectControls();
    void printAbout();
    void printFileNameExampleToEncrypt();
    void printFileNameExampleToDecrypt();
    void printNetworkInformationMessage(QString const& text);
    void printNetworkErrorMessage(QString const& text);
    void printNetworkSuccessMessage(QString const& text);
    void printNetworkMessage(QString const& text, QColor const& color);
    void enableCheckButton(bool enable);
    bool isClosing() const;
    void stopJobs();
    void runQuerySystemProxySettings();
    void runCheckNetworkConnection();
    nimbral::gen::Result startCheckThread();

    Ui_COptionsDialog* m_ui;
    nimbral::sync::internal::SafeData<nimbral::sync::Locker, bool> m_closing{false};
    thisapp::CFirstShowFlag m_firstShow;
    thisapp::ICryptoAlgProvider* m_cryptoAlgProvider = nullptr;
    thisapp::IAppOptionsChanged* m_optionsChangedCallback = nullptr;
    nimbral::i18n::internal::ITranslationListProvider<char>* m_translationListProvider = nullptr;
    nimbral::i18n::internal::ILocaleCallback<char>* m_localeCallback = nullptr;
    thisapp::SAppOptions m_options;
    QString m_appLogFilePath;
    std::shared_ptr<thisapp::INetworkCheck> m_networkCheck;
    thisapp::CDetachedNetworkCheck m_detachedNetworkCheck;
    QPalette m_messagePalette;
    // Whether the check button had the keyboard focus when its check started.
    bool m_checkHadFocus = false;
    QListWidget* m_algListWidget = nullptr;
    nimbral::sync::internal::SafeData<nimbral::sync::Locker, SGetSystemProxySettings> m_systemProxySettings;
    nimbral::sync::internal::SafeData<nimbral::sync::Locker, SCheckNetworkConnection> m_checkNetworkConnection;
    // Declared last so that they are destroyed first: a thread's teardown waits for its run, which uses the
    // members above.
    nimbral::thread::Thread m_systemProxyThread;
    std::unique_ptr<nimbral::thread::IThread> m_checkNetworkThread;
};

#undef QV_OPTION_BY_VALUE
#undef QV_OPTION_BY_REF
