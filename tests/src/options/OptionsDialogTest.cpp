#include "options/OptionsDialog.h"
#include "app/LocaleCallback.h"
#include "dialogs/AboutInfo.h"
#include "err/CauseText.h"
#include "i18n/StrBundle.h"
#include "i18n/Translation.h"
#include "logger/LogAppenderUtf8File.h"
#include "logger/LogLevel.h"
#include "logger/LogSender.h"
#include "options/AppOptions.h"
#include "options/AppOptionsChanged.h"
#include "options/CurlNetworkCheck.h"
#include "options/NetworkCheck.h"
#include "settings/AppSettings.h"
#include "tables/ProductTable.h"
#include "thisapp/CryptoAlgProvider.h"
#include "ui_OptionsDialog.h"
#include "web/HttpChecker.h"

#include "FakeNetworkCheck.h"
#include "LocalHttpServer.h"
#include "ProxySettingsApp.h"
#include "SlowLookup.h"
#include "UrlRecorder.h"

#include "DialogTestSupport.h"

#include <QDir>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

using thisapp::SAppOptions;
using SAlg = COptionsDialog::SAlg;
using NetProxy = COptionsDialog::NetProxy;

namespace {

constexpr SAlg kAes256{nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Aes256};
constexpr SAlg kBlowfish448{nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Blowfish448};
constexpr SAlg kSerpent256{nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Serpent256};
constexpr unsigned long kEnglishUs = 1033;
constexpr unsigned long kGermanGermany = 1031;

class FakeAlgProvider : public thisapp::ICryptoAlgProvider
{
public:
    int cryptoAlgCount() const override { return static_cast<int>(m_algs.size()); }
    bool cryptoAlgAt(SAlg& alg, bool& enabled, int index) const override
    {
        if (index < 0 || index >= cryptoAlgCount())
            return false;
        alg = m_algs[static_cast<std::size_t>(index)];
        enabled = true;
        return true;
    }
    std::string cryptoAlgName(SAlg alg) const override { return "alg " + std::to_string(int(alg.alg)); }
    bool isEnabledCryptoAlg(SAlg const&) const override { return true; }

private:
    std::vector<SAlg> m_algs{kAes256, kBlowfish448, kSerpent256};
};

class FakeTranslations : public nimbral::i18n::internal::ITranslationListProvider<char>
{
public:
    FakeTranslations(std::initializer_list<std::pair<std::string, std::string>> entries)
        : m_entries(entries)
    { }
    int translationCount() const override { return static_cast<int>(m_entries.size()); }
    bool translationAt(nimbral::i18n::internal::Translation<char>& out, int index) const override
    {
        if (index < 0 || index >= translationCount())
            return false;
        out.language = m_entries[static_cast<std::size_t>(index)].first;
        out.country = m_entries[static_cast<std::size_t>(index)].second;
        return true;
    }

private:
    std::vector<std::pair<std::string, std::string>> m_entries;
};

class FakeLocaleCallback : public nimbral::i18n::internal::ILocaleCallback<char>
{
public:
    void onLocaleChanged(std::string const& language, std::string const& country, std::int64_t param) override
    {
        calls.push_back(language + "-" + country + "/" + std::to_string(param));
    }
    std::vector<std::string> calls;
};

class FakeOptionsChanged : public thisapp::IAppOptionsChanged
{
public:
    void onAppOptionsChanged(SAppOptions const& options) override { records.push_back(options); }
    std::vector<SAppOptions> records;
};

using optionstest::FakeNetworkCheck;

// The two ways a dialog ends with a check running: Cancel sends the close event; Escape does not, which leaves
// the check to the destructor.
void addWaysToEndTheDialog()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("closed by Cancel") << true;
    QTest::newRow("destroyed after Escape") << false;
}

void endDialog(COptionsDialog& dialog, bool cancel)
{
    if (cancel)
        QTest::mouseClick(dialog.ui()->buttonCancel, Qt::LeftButton);
    else
        QTest::keyClick(&dialog, Qt::Key_Escape);
}

// Shows the dialog with the fake as its check and starts a check.
void startCheck(COptionsDialog& dialog, std::shared_ptr<FakeNetworkCheck> const& check)
{
    dialog.setNetworkCheck(check);
    dialog.show();
    QTest::mouseClick(dialog.ui()->buttonCheckConnection, Qt::LeftButton);
    check->waitUntilStarted();
}

// A check that fails inside the program: its check throws, as when memory runs out.
class ThrowingNetworkCheck : public thisapp::INetworkCheck
{
public:
    explicit ThrowingNetworkCheck(bool outOfMemory)
        : m_outOfMemory(outOfMemory)
    { }

    thisapp::SNetworkCheckOutcome check(nimbral::web::internal::NetProxy<char> const& /*proxy*/) override
    {
        if (m_outOfMemory)
            throw std::bad_alloc();
        throw std::runtime_error("broken");
    }
    void stop() override { }

private:
    bool const m_outOfMemory;
};

thisapp::SNetworkCheckOutcome outcomeOf(int category, int code, long httpStatus = 0)
{
    return {{{category, code}, {}, {}}, httpStatus};
}

// Replaces the desktop's folder chooser and network settings, which a test must never open.
class TestableOptionsDialog : public COptionsDialog
{
public:
    QString chosenDirectory;
    QString chooserStart;

protected:
    QString chooseDirectory(QString const& /*caption*/, QString const& startDir) override
    {
        chooserStart = startDir;
        return chosenDirectory;
    }
    bool openSystemNetworkSettings() override { return settingsProgramFound; }

public:
    bool settingsProgramFound = false;
};

// The check's thread, refusing its next starts as Thread::start does while a run still ends.
class CRefusingThread : public nimbral::thread::IThread
{
public:
    explicit CRefusingThread(int refusals)
        : m_refusals(refusals)
    {
        m_thread.setId(COptionsDialog::kCheckNetworkThreadId);
    }
    void setRunnable(nimbral::thread::IRunnable* runnable) override { m_thread.setRunnable(runnable); }
    nimbral::gen::Result start() override { return start(0); }
    nimbral::gen::Result start(long long param) override
    {
        if (m_refusals == 0)
            return m_thread.start(param);
        --m_refusals;
        return {5, 8};
    }
    int wait() override { return m_thread.wait(); }
    int waitFor(unsigned long ms) override { return m_thread.waitFor(ms); }
    unsigned long id() override { return m_thread.id(); }
    long reserved() override { return m_thread.reserved(); }
    bool isRunning() override { return m_thread.isRunning(); }
    nimbral::gen::Result lastResult() override { return m_thread.lastResult(); }
    int userValue() override { return m_thread.userValue(); }
    void setUserValue(int value) override { m_thread.setUserValue(value); }

private:
    nimbral::thread::Thread m_thread;
    int m_refusals;
};

// Every option set to a value that differs from the record's default (as far as the dialog allows).
SAppOptions nonDefaultOptions()
{
    SAppOptions o;
    o.intergateToContextMenu = false;
    o.addToSendMenu = false;
    o.localeId = kGermanGermany;
    o.defaultAlgorithm = kBlowfish448;
    o.useDefaultAlgorithmAtStarting = false;
    o.logLevel = nimbral::logger::Warning;
    o.useLogFile = true;
    o.useSalt = true;
    o.rewriteOutputFile = true;
    o.showAdvancedPasswordOptions = false;
    o.showPassword = true;
    o.showConfirmDialog = false;
    o.requireConfirmPassword = false;
    o.useOutputFileAutogenerator = false;
    o.outputDirPath = QStringLiteral("/srv/encrypted");
    o.useDefaultOutputDir = true;
    o.deleteSourceFileAfterEncryption = true;
    o.confirmDeleteSourceFileAfterEncryption = false;
    o.encFileNameAddExt = false;
    o.encFileNameAddSuffix = true;
    o.encFileNameAddPrefix = true;
    o.encFileNameAddDate = true;
    o.encFileNameExt = QStringLiteral("qv");
    o.encFileNameSuffix = QStringLiteral("_locked");
    o.encFileNamePrefix = QStringLiteral("enc_");
    o.decFileNameAddExt = false;
    o.decFileNameAddSuffix = true;
    o.decFileNameAddPrefix = true;
    o.decFileNameAddDate = true;
    o.decFileNameExt = QStringLiteral("plain");
    o.decFileNameSuffix = QStringLiteral("_open");
    o.decFileNamePrefix = QStringLiteral("dec_");
    o.proxy.server = "proxy.example";
    o.proxy.port = 3128;
    o.proxy.login = "alice";
    o.proxy.password = "s3cret";
    o.proxySelectType = nimbral::web::ManualProxy;
    return o;
}

// What the opener does before exec: every option through its setter.
void setAll(COptionsDialog& d, SAppOptions const& o)
{
    d.options_setIntergateToContextMenu(o.intergateToContextMenu);
    d.options_setAddToSendMenu(o.addToSendMenu);
    d.options_setLocaleId(o.localeId);
    d.options_setDefaultAlgorithm(o.defaultAlgorithm);
    d.options_setUseDefaultAlgorithmAtStarting(o.useDefaultAlgorithmAtStarting);
    d.options_setLogLevel(o.logLevel);
    d.options_setUseLogFile(o.useLogFile);
    d.options_setUseSalt(o.useSalt);
    d.options_setRewriteOutputFile(o.rewriteOutputFile);
    d.options_setShowAdvancedPasswordOptions(o.showAdvancedPasswordOptions);
    d.options_setShowPassword(o.showPassword);
    d.options_setShowConfirmDialog(o.showConfirmDialog);
    d.options_setRequireConfirmPassword(o.requireConfirmPassword);
    d.options_setUseOutputFileAutogenerator(o.useOutputFileAutogenerator);
    d.options_setOutputDirPath(o.outputDirPath);
    d.options_setUseDefaultOutputDir(o.useDefaultOutputDir);
    d.options_setDeleteSourceFileAfterEncryption(o.deleteSourceFileAfterEncryption);
    d.options_setConfirmDeleteSourceFileAfterEncryption(o.confirmDeleteSourceFileAfterEncryption);
    d.options_setEncFileNameAddExt(o.encFileNameAddExt);
    d.options_setEncFileNameAddSuffix(o.encFileNameAddSuffix);
    d.options_setEncFileNameAddPrefix(o.encFileNameAddPrefix);
    d.options_setEncFileNameAddDate(o.encFileNameAddDate);
    d.options_setEncFileNameExt(o.encFileNameExt);
    d.options_setEncFileNameSuffix(o.encFileNameSuffix);
    d.options_setEncFileNamePrefix(o.encFileNamePrefix);
    d.options_setDecFileNameAddExt(o.decFileNameAddExt);
    d.options_setDecFileNameAddSuffix(o.decFileNameAddSuffix);
    d.options_setDecFileNameAddPrefix(o.decFileNameAddPrefix);
    d.options_setDecFileNameAddDate(o.decFileNameAddDate);
    d.options_setDecFileNameExt(o.decFileNameExt);
    d.options_setDecFileNameSuffix(o.decFileNameSuffix);
    d.options_setDecFileNamePrefix(o.decFileNamePrefix);
    d.options_setProxy(o.proxy);
    d.options_setProxySelectType(o.proxySelectType);
}

// What the opener does after OK: every option through its getter.
SAppOptions getAll(COptionsDialog const& d)
{
    SAppOptions o;
    o.intergateToContextMenu = d.options_intergateToContextMenu();
    o.addToSendMenu = d.options_addToSendMenu();
    o.localeId = d.options_localeId();
    o.defaultAlgorithm = d.options_defaultAlgorithm();
    o.useDefaultAlgorithmAtStarting = d.options_useDefaultAlgorithmAtStarting();
    o.logLevel = d.options_logLevel();
    o.useLogFile = d.options_useLogFile();
    o.useSalt = d.options_useSalt();
    o.rewriteOutputFile = d.options_rewriteOutputFile();
    o.showAdvancedPasswordOptions = d.options_showAdvancedPasswordOptions();
    o.showPassword = d.options_showPassword();
    o.showConfirmDialog = d.options_showConfirmDialog();
    o.requireConfirmPassword = d.options_requireConfirmPassword();
    o.useOutputFileAutogenerator = d.options_useOutputFileAutogenerator();
    o.outputDirPath = d.options_outputDirPath();
    o.useDefaultOutputDir = d.options_useDefaultOutputDir();
    o.deleteSourceFileAfterEncryption = d.options_deleteSourceFileAfterEncryption();
    o.confirmDeleteSourceFileAfterEncryption = d.options_confirmDeleteSourceFileAfterEncryption();
    o.encFileNameAddExt = d.options_encFileNameAddExt();
    o.encFileNameAddSuffix = d.options_encFileNameAddSuffix();
    o.encFileNameAddPrefix = d.options_encFileNameAddPrefix();
    o.encFileNameAddDate = d.options_encFileNameAddDate();
    o.encFileNameExt = d.options_encFileNameExt();
    o.encFileNameSuffix = d.options_encFileNameSuffix();
    o.encFileNamePrefix = d.options_encFileNamePrefix();
    o.decFileNameAddExt = d.options_decFileNameAddExt();
    o.decFileNameAddSuffix = d.options_decFileNameAddSuffix();
    o.decFileNameAddPrefix = d.options_decFileNameAddPrefix();
    o.decFileNameAddDate = d.options_decFileNameAddDate();
    o.decFileNameExt = d.options_decFileNameExt();
    o.decFileNameSuffix = d.options_decFileNameSuffix();
    o.decFileNamePrefix = d.options_decFileNamePrefix();
    o.proxy = d.options_proxy();
    o.proxySelectType = d.options_proxySelectType();
    return o;
}

// One field of the record, shown as text so that a mismatch names its value.
using FieldText = std::function<QString(SAppOptions const&)>;

QString text(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
QString text(QString const& v)
{
    return v;
}
template <class T>
QString text(T const& v)
{
    return QString::number(v);
}

#define FIELD(name)                                                                                                    \
    {                                                                                                                  \
#name, [](SAppOptions const& o) { return text(o.name); }                                                       \
    }
const std::vector<std::pair<const char*, FieldText>> kFields = {
    FIELD(intergateToContextMenu),
    FIELD(addToSendMenu),
    FIELD(localeId),
    {"defaultAlgorithm",
        [](SAppOptions const& o) {
            return QStringLiteral("%1/%2").arg(int(o.defaultAlgorithm.lib)).arg(int(o.defaultAlgorithm.alg));
        }},
    FIELD(useDefaultAlgorithmAtStarting),
    FIELD(logLevel),
    FIELD(useLogFile),
    FIELD(appFontName),
    FIELD(appFontSize),
    FIELD(useSalt),
    FIELD(rewriteOutputFile),
    FIELD(showAdvancedPasswordOptions),
    FIELD(showPassword),
    FIELD(showConfirmDialog),
    FIELD(requireConfirmPassword),
    FIELD(useOutputFileAutogenerator),
    FIELD(outputDirPath),
    FIELD(useDefaultOutputDir),
    FIELD(deleteSourceFileAfterEncryption),
    FIELD(confirmDeleteSourceFileAfterEncryption),
    FIELD(encFileNameAddExt),
    FIELD(encFileNameAddSuffix),
    FIELD(encFileNameAddPrefix),
    FIELD(encFileNameAddDate),
    FIELD(encFileNameExt),
    FIELD(encFileNameSuffix),
    FIELD(encFileNamePrefix),
    FIELD(decFileNameAddExt),
    FIELD(decFileNameAddSuffix),
    FIELD(decFileNameAddPrefix),
    FIELD(decFileNameAddDate),
    FIELD(decFileNameExt),
    FIELD(decFileNameSuffix),
    FIELD(decFileNamePrefix),
    {"proxy",
        [](SAppOptions const& o) {
            return QStringLiteral("%1|%2|%3|%4|%5")
                .arg(o.proxy.type)
                .arg(QString::fromStdString(o.proxy.server))
                .arg(o.proxy.port)
                .arg(QString::fromStdString(o.proxy.login))
                .arg(QString::fromStdString(o.proxy.password));
        }},
    FIELD(proxySelectType),
};
#undef FIELD

} // namespace

class OptionsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void everyOptionTravelsThroughItsControl_data();
    void everyOptionTravelsThroughItsControl();
    void applyWithoutCallbackSendsNothing();
    void applyRestoresTheAboutTexts();
    void textsReadAsWritten_data();
    void textsReadAsWritten();
    void cancelWritesNothing();
    void cancelRestoresTheLanguageInForce();
    void aLanguageMissingFromTheListFallsBackToTheFirst();
    void withoutProviderTheLanguageIsEnglish();
    void logLevelsAreTheSevenLevels();
    void shortcutDescriptionsAreTranslatedInTheDialogsOwnContext();
    void applyInAnotherLanguageRetranslatesTheFormAndTheAboutTexts();
    void aboutLabelsHoldTheFormsTextsBeforeTheFirstShow_data();
    void aboutLabelsHoldTheFormsTextsBeforeTheFirstShow();
    void systemProxySelectionOpensAsNoProxy();
    void proxyFieldsAreTrimmed();
    void proxyFieldsComeBackTrimmedAfterASaveAndALoad_data();
    void proxyFieldsComeBackTrimmedAfterASaveAndALoad();
    void proxySelectionEnablesTheFields_data();
    void proxySelectionEnablesTheFields();
    void systemProxyQueryReportsUnavailable();
    void deleteSourceFileEnablesItsConfirmation();
    void samplesFollowTheFileNameControls();
    void outputFolderChooser();
    void viewLogFileOpensAnExistingFolderOnly();
    void supportEmailHasTheApplicationAsSubject();
    void networkCheckReportsItsResult_data();
    void networkCheckReportsItsResult();
    void aCheckThatThrowsEndsWithAVerdict_data();
    void aCheckThatThrowsEndsWithAVerdict();
    void aLateVerdictOfAnEarlierCheckIsNotShown();
    void aRefusedStartTurnsTheButtonBackOn();
    void theCheckTakesTheFieldsAtTheClick_data();
    void theCheckTakesTheFieldsAtTheClick();
    void theLineKeepsTheLastVerdictWhileACheckRuns();
    void closingStopsAndWaitsForARunningCheck();
    void aSecondCheckWaitsForTheVerdictOfTheFirst_data();
    void aSecondCheckWaitsForTheVerdictOfTheFirst();
    void aLinkNoProgramOpensShowsNothing_data();
    void aLinkNoProgramOpensShowsNothing();
    void escapeLeavesTheCheckToTheDestructor();
    void builtInCheckGoesThroughTheTypedProxy_data();
    void builtInCheckGoesThroughTheTypedProxy();
    void aLongProxyPasswordIsNeitherShownNorLogged_data();
    void aLongProxyPasswordIsNeitherShownNorLogged();
    void closingStopsABuiltInCheckThatReceivesNothing();
    void closingDoesNotWaitForAHangingNameLookup_data();
    void closingDoesNotWaitForAHangingNameLookup();
    void aCheckThatIgnoresItsStopIsLeftToEndByItself_data();
    void aCheckThatIgnoresItsStopIsLeftToEndByItself();
    void systemProxySettingsButton();
    void secondShowFillsNothing();
    void passwordIsNeverShown();
};

void OptionsDialogTest::everyOptionTravelsThroughItsControl_data()
{
    QTest::addColumn<int>("field");
    for (std::size_t i = 0; i < kFields.size(); ++i)
        QTest::newRow(kFields[i].first) << static_cast<int>(i);
}

void OptionsDialogTest::everyOptionTravelsThroughItsControl()
{
    QFETCH(int, field);
    FieldText const& fieldText = kFields[static_cast<std::size_t>(field)].second;

    FakeAlgProvider algs;
    FakeTranslations translations({{"en", "US"}, {"de", "DE"}});
    FakeOptionsChanged changed;
    SAppOptions const expected = nonDefaultOptions();
    {
        COptionsDialog dialog;
        dialog.setCryptoAlgProvider(&algs);
        dialog.setTranslationListProvider(&translations);
        dialog.setOptionsChangedCallback(&changed);
        setAll(dialog, expected);
        dialog.show();

        // Apply: the record comes through the callback, built from the controls.
        QTest::mouseClick(dialog.ui()->buttonApply, Qt::LeftButton);
        QCOMPARE(changed.records.size(), std::size_t(1));
        QCOMPARE(fieldText(changed.records[0]), fieldText(expected));

        // OK: the opener reads the same values through the getters.
        QTest::mouseClick(dialog.ui()->buttonOk, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(fieldText(getAll(dialog)), fieldText(expected));
    }
    QCOMPARE(changed.records.size(), std::size_t(1));
}

void OptionsDialogTest::applyWithoutCallbackSendsNothing()
{
    COptionsDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.ui()->buttonApply, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(dialog.ui()->buttonOk, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void OptionsDialogTest::applyRestoresTheAboutTexts()
{
    FakeOptionsChanged changed;
    COptionsDialog dialog;
    dialog.setOptionsChangedCallback(&changed);
    dialog.show();
    QCOMPARE(dialog.ui()->labelVersion->text(), QStringLiteral("Quorvane v2.1.3.185"));
    QTest::mouseClick(dialog.ui()->buttonApply, Qt::LeftButton);
    QTest::mouseClick(dialog.ui()->buttonApply, Qt::LeftButton);
    QCOMPARE(changed.records.size(), std::size_t(2));
    QCOMPARE(dialog.ui()->labelVersion->text(), QStringLiteral("Quorvane v2.1.3.185"));
    QCOMPARE(dialog.ui()->labelHomePage->text(), QStringLiteral("Quorvane home page:"));
    QVERIFY(dialog.isVisible());
}

// Texts that read exactly as the program writes them, grammar included: before the first show (the form's own) and
// after it (the about texts the dialog sets).
void OptionsDialogTest::textsReadAsWritten_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("text");
    QTest::newRow("send-to box") << false << "checkBoxAddSendTo"
                                 << "Add the programm into \"Send To\" menu";
    QTest::newRow("donation caption of the form") << false << "labelDonate"
                                                  << "Donate to the Quorvane:";
    QTest::newRow("send-to box, shown") << true << "checkBoxAddSendTo"
                                        << "Add the programm into \"Send To\" menu";
    QTest::newRow("donation caption") << true << "labelDonate"
                                      << "Donate to the Quorvane:";
    QTest::newRow("home page caption") << true << "labelHomePage"
                                       << "Quorvane home page:";
}

void OptionsDialogTest::textsReadAsWritten()
{
    QFETCH(bool, shown);
    QFETCH(QString, objectName);
    QFETCH(QString, text);
    COptionsDialog dialog;
    if (shown)
        dialog.show();
    auto* widget = dialog.findChild<QWidget*>(objectName);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->property("text").toString(), text);
}

void OptionsDialogTest::cancelWritesNothing()
{
    QString const settingsFile = nimbral::AppSettings::settingsFilePath(10);
    QVERIFY(!settingsFile.isEmpty());
    QVERIFY(!QFile::exists(settingsFile));

    FakeOptionsChanged changed;
    FakeLocaleCallback locale;
    FakeTranslations translations({{"en", "US"}});
    COptionsDialog dialog;
    dialog.setOptionsChangedCallback(&changed);
    dialog.setLocaleCallback(&locale);
    dialog.setTranslationListProvider(&translations);
    dialog.show();
    dialog.ui()->checkBoxUseSalt->setChecked(true);
    dialog.ui()->lineEditAddExtForEnc->setText(QStringLiteral("changed"));
    QTest::mouseClick(dialog.ui()->buttonCancel, Qt::LeftButton);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(changed.records.empty());
    QVERIFY(locale.calls.empty());
    // Cancel leaves the members as the opener set them.
    QCOMPARE(dialog.options_useSalt(), false);
    QCOMPARE(dialog.options_encFileNameExt(), QStringLiteral("enc"));
    QVERIFY(!QFile::exists(settingsFile));
}

void OptionsDialogTest::cancelRestoresTheLanguageInForce()
{
    FakeTranslations translations({{"en", "US"}, {"de", "DE"}});
    FakeLocaleCallback locale;
    FakeOptionsChanged changed;
    COptionsDialog dialog;
    dialog.setTranslationListProvider(&translations);
    dialog.setLocaleCallback(&locale);
    dialog.setOptionsChangedCallback(&changed);
    dialog.options_setLocaleId(kEnglishUs);
    dialog.show();
    QCOMPARE(dialog.ui()->comboBoxLanguage->currentText(), QStringLiteral("English (United States)"));

    // Applied: the new language is in force, so cancelling with it selected restates nothing.
    dialog.ui()->comboBoxLanguage->setCurrentIndex(1);
    QTest::mouseClick(dialog.ui()->buttonApply, Qt::LeftButton);
    QCOMPARE(changed.records.back().localeId, kGermanGermany);

    // Chosen but not applied: cancelling restates the applied language.
    dialog.ui()->comboBoxLanguage->setCurrentIndex(0);
    QTest::mouseClick(dialog.ui()->buttonCancel, Qt::LeftButton);
    QCOMPARE(locale.calls, std::vector<std::string>{"de-DE/0"});
    QCOMPARE(changed.records.size(), std::size_t(1));
}

void OptionsDialogTest::aLanguageMissingFromTheListFallsBackToTheFirst()
{
    FakeTranslations translations({{"en", "US"}, {"xx", "YY"}});
    COptionsDialog dialog;
    dialog.setTranslationListProvider(&translations);
    dialog.options_setLocaleId(kGermanGermany);
    dialog.show();
    // The entry without a locale-table row is left out.
    QCOMPARE(dialog.ui()->comboBoxLanguage->count(), 1);
    QCOMPARE(dialog.ui()->comboBoxLanguage->currentText(), QStringLiteral("English (United States)"));
    QTest::mouseClick(dialog.ui()->buttonOk, Qt::LeftButton);
    QCOMPARE(dialog.options_localeId(), kEnglishUs);
}

void OptionsDialogTest::withoutProviderTheLanguageIsEnglish()
{
    COptionsDialog dialog;
    dialog.options_setLocaleId(kGermanGermany);
    dialog.show();
    QCOMPARE(dialog.ui()->comboBoxLanguage->count(), 0);
    QTest::mouseClick(dialog.ui()->buttonOk, Qt::LeftButton);
    QCOMPARE(dialog.options_localeId(), kEnglishUs);
    // No algorithm provider either: no algorithm is current, and {0, 0} goes back.
    QVERIFY(dialog.options_defaultAlgorithm() == SAlg{});
}

void OptionsDialogTest::logLevelsAreTheSevenLevels()
{
    COptionsDialog dialog;
    dialog.options_setLogLevel(nimbral::logger::Warning);
    dialog.show();
    QComboBox* combo = dialog.ui()->comboBoxLogLevel;
    QStringList names;
    for (int i = 0; i < combo->count(); ++i) {
        names << combo->itemText(i);
        QCOMPARE(combo->itemData(i).toInt(), i);
    }
    QCOMPARE(names, (QStringList{"OFF", "FATAL", "ERROR", "WARNING", "INFORMATION", "DEBUG", "TRACE"}));
    QCOMPARE(combo->currentText(), QStringLiteral("WARNING"));
}

// Answers every text with its context in front, so the test sees in which context each text was asked for.
class CContextShowingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(char const* context, char const* source, char const* /*disambiguation*/, int /*n*/) const override
    {
        return QString::fromLatin1(context) + QStringLiteral(": ") + QString::fromUtf8(source);
    }
};

void OptionsDialogTest::shortcutDescriptionsAreTranslatedInTheDialogsOwnContext()
{
    CContextShowingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    COptionsDialog dialog;
    QCoreApplication::removeTranslator(&translator);
    QTableWidget* table = dialog.ui()->tableWidgetShortcutKeys;
    QCOMPARE(table->rowCount(), 8);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("COptionsDialog: Start encryption"));
    QCOMPARE(table->item(7, 1)->text(), QStringLiteral("COptionsDialog: Add file to encrypt/decrypt"));
}

// Answers every text with a language's mark in front.
class CMarkingTranslator : public QTranslator
{
public:
    explicit CMarkingTranslator(QString mark)
        : m_mark(std::move(mark))
    { }
    bool isEmpty() const override { return false; }
    QString translate(
        char const* /*context*/, char const* source, char const* /*disambiguation*/, int /*n*/) const override
    {
        return m_mark + QString::fromUtf8(source);
    }

private:
    QString const m_mark;
};

// Switches the language when the options are applied, as the main window does.
class CLanguageSwitch : public thisapp::IAppOptionsChanged
{
public:
    void onAppOptionsChanged(SAppOptions const& /*options*/) override
    {
        if (m_installed != nullptr)
            QCoreApplication::removeTranslator(m_installed);
        m_installed = next;
        if (m_installed != nullptr)
            QCoreApplication::installTranslator(m_installed);
    }
    QTranslator* next = nullptr;

private:
    QTranslator* m_installed = nullptr;
};

// Apply in another language retranslates the form and has the about texts written again, in that language, at each
// switch. The combo items and the shortcut rows keep what the first show put there.
void OptionsDialogTest::applyInAnotherLanguageRetranslatesTheFormAndTheAboutTexts()
{
    CMarkingTranslator german(QStringLiteral("de: "));
    CMarkingTranslator french(QStringLiteral("fr: "));
    CLanguageSwitch languageSwitch;
    COptionsDialog dialog;
    dialog.setOptionsChangedCallback(&languageSwitch);
    dialog.show();
    Ui_COptionsDialog* ui = dialog.ui();
    QTableWidget* table = ui->tableWidgetShortcutKeys;
    QComboBox* proxyTypes = ui->comboBoxProxyConfigType;
    QString const logLevel = ui->comboBoxLogLevel->itemText(3);
    for (QTranslator* language : std::vector<QTranslator*>{&german, &french, nullptr}) {
        languageSwitch.next = language;
        QTest::mouseClick(ui->buttonApply, Qt::LeftButton);
        QString const mark = language == &german ? QStringLiteral("de: ")
            : language == &french                ? QStringLiteral("fr: ")
                                                 : QString();
        QCOMPARE(ui->buttonApply->text(), mark + QStringLiteral("Apply"));
        QCOMPARE(ui->labelLogLevel->text(), mark + QStringLiteral("Logger level:"));
        // The form's own link text, in the language: the first show's link is not written again.
        QCOMPARE(ui->labelViewLogFile->text(),
            mark
                + QStringLiteral("<html><head/><body><p><a href=\"#\"><span style=\" text-decoration: underline; "
                                 "color:#0000ff;\">View log file</span></a></p></body></html>"));
        QCOMPARE(ui->labelHomePage->text(), mark + QStringLiteral("%1 home page:").arg("Quorvane"));
        QCOMPARE(ui->labelVersion->text(), QStringLiteral("Quorvane v2.1.3.185"));
        QCOMPARE(ui->labelCopyright->text(), thisapp::aboutCopyrightText());

        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Description"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Start encryption"));
        QCOMPARE(proxyTypes->itemText(0), QStringLiteral("No proxy"));
        QCOMPARE(proxyTypes->itemText(1), QStringLiteral("Manual proxy configuration"));
        QCOMPARE(ui->comboBoxLogLevel->itemText(3), logLevel);
    }
    languageSwitch.next = nullptr;
}

void OptionsDialogTest::aboutLabelsHoldTheFormsTextsBeforeTheFirstShow_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::newRow("version") << "labelVersion"
                             << "Quorvane, Version 1.0.3.71";
    QTest::newRow("copyright, naming the maker")
        << "labelCopyright" << QStringLiteral("Copyright (C) ") + QString::fromLatin1(nimbral::kMakerDomain);
    QTest::newRow("home page caption") << "labelHomePage"
                                       << "Quorvane home page:";
    QTest::newRow("donation caption") << "labelDonate"
                                      << "Donate to the Quorvane:";
}

// The form's own texts, set by its retranslation: they show until the first show writes the program's.
void OptionsDialogTest::aboutLabelsHoldTheFormsTextsBeforeTheFirstShow()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    CContextShowingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    COptionsDialog dialog;
    QCoreApplication::removeTranslator(&translator);
    auto* widget = dialog.findChild<QLabel*>(label);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->text(), QStringLiteral("COptionsDialog: ") + text);
}

void OptionsDialogTest::systemProxySelectionOpensAsNoProxy()
{
    COptionsDialog dialog;
    dialog.options_setProxySelectType(nimbral::web::SystemProxy);
    dialog.show();
    QCOMPARE(dialog.ui()->comboBoxProxyConfigType->count(), 2);
    QCOMPARE(dialog.ui()->comboBoxProxyConfigType->currentText(), QStringLiteral("No proxy"));
    QTest::mouseClick(dialog.ui()->buttonOk, Qt::LeftButton);
    QCOMPARE(dialog.options_proxySelectType(), nimbral::web::NoProxy);
}

void OptionsDialogTest::proxyFieldsAreTrimmed()
{
    COptionsDialog dialog;
    dialog.show();
    dialog.ui()->lineEditProxyAddress->setText(QStringLiteral("  proxy.example "));
    dialog.ui()->lineEditProxyPort->setText(QStringLiteral(" 8080 "));
    dialog.ui()->lineEditProxyLogin->setText(QStringLiteral(" bob"));
    dialog.ui()->lineEditProxyPassword->setText(QStringLiteral(" pass word  "));
    QTest::mouseClick(dialog.ui()->buttonOk, Qt::LeftButton);
    NetProxy const proxy = dialog.options_proxy();
    QCOMPARE(proxy.server, std::string("proxy.example"));
    QCOMPARE(proxy.port, 8080);
    QCOMPARE(proxy.login, std::string("bob"));
    QCOMPARE(proxy.password, std::string("pass word"));
    QCOMPARE(proxy.type, 0);

    COptionsDialog letters;
    letters.show();
    letters.ui()->lineEditProxyPort->setText(QStringLiteral("80a"));
    QTest::mouseClick(letters.ui()->buttonOk, Qt::LeftButton);
    QCOMPARE(letters.options_proxy().port, 0);
}

// The proxy fields as typed, through OK, the settings file and the next opening of the dialog: every field comes
// back trimmed, white space inside a field stays, and the file never holds the password as typed.
void OptionsDialogTest::proxyFieldsComeBackTrimmedAfterASaveAndALoad_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("shownAddress");
    QTest::addColumn<QString>("shownLogin");
    QTest::addColumn<QString>("shownPassword");
    QTest::newRow("blanks around") << " proxy.example "
                                   << " bob "
                                   << "  pass word \t"
                                   << "proxy.example"
                                   << "bob"
                                   << "pass word";
    QTest::newRow("tabs and line ends") << "\tproxy.example"
                                        << "bob\n"
                                        << "\tsecret\r\n"
                                        << "proxy.example"
                                        << "bob"
                                        << "secret";
    QTest::newRow("nothing to trim") << "proxy.example"
                                     << "bob smith"
                                     << "s3cret"
                                     << "proxy.example"
                                     << "bob smith"
                                     << "s3cret";
    QTest::newRow("blanks only") << "   "
                                 << " "
                                 << "  "
                                 << ""
                                 << ""
                                 << "";
}

void OptionsDialogTest::proxyFieldsComeBackTrimmedAfterASaveAndALoad()
{
    QFETCH(QString, address);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, shownAddress);
    QFETCH(QString, shownLogin);
    QFETCH(QString, shownPassword);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QByteArray const oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());

    COptionsDialog typed;
    typed.show();
    typed.ui()->lineEditProxyAddress->setText(address);
    typed.ui()->lineEditProxyPort->setText(QStringLiteral("3128"));
    typed.ui()->lineEditProxyLogin->setText(login);
    typed.ui()->lineEditProxyPassword->setText(password);
    QTest::mouseClick(typed.ui()->buttonOk, Qt::LeftButton);
    {
        apptest::ProxySettingsApp writer;
        writer.setProxy(typed.options_proxy(), nimbral::web::ManualProxy);
        writer.saveNetProxySettings();
    }
    // The file holds the password enciphered, not as typed.
    QFile file(nimbral::AppSettings::settingsFilePath(apptest::ProxySettingsApp::kProductId));
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (!shownPassword.isEmpty())
        QVERIFY(!file.readAll().contains(shownPassword.toUtf8()));

    apptest::ProxySettingsApp reader;
    reader.loadNetProxySettings();
    COptionsDialog shown;
    shown.options_setProxy(reader.netProxy());
    shown.show();
    QCOMPARE(shown.ui()->lineEditProxyAddress->text(), shownAddress);
    QCOMPARE(shown.ui()->lineEditProxyLogin->text(), shownLogin);
    QCOMPARE(shown.ui()->lineEditProxyPassword->text(), shownPassword);
    qputenv("HOME", oldHome);
}

void OptionsDialogTest::proxySelectionEnablesTheFields_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("addressEnabled");
    QTest::addColumn<bool>("loginEnabled");
    QTest::addColumn<QString>("address");
    QTest::newRow("no proxy") << 0 << false << false << "proxy.example";
    QTest::newRow("manual") << 2 << true << true << "proxy.example";
}

void OptionsDialogTest::proxySelectionEnablesTheFields()
{
    QFETCH(int, type);
    QFETCH(bool, addressEnabled);
    QFETCH(bool, loginEnabled);
    QFETCH(QString, address);

    NetProxy proxy;
    proxy.server = "proxy.example";
    proxy.port = 3128;
    proxy.login = "alice";
    proxy.password = "pw";
    COptionsDialog dialog;
    dialog.options_setProxy(proxy);
    dialog.options_setProxySelectType(nimbral::web::ManualProxy);
    dialog.show();
    Ui_COptionsDialog* ui = dialog.ui();
    QComboBox* combo = ui->comboBoxProxyConfigType;
    combo->setCurrentIndex(combo->findData(type));

    QCOMPARE(ui->lineEditProxyAddress->isEnabled(), addressEnabled);
    QCOMPARE(ui->lineEditProxyPort->isEnabled(), addressEnabled);
    QCOMPARE(ui->lineEditProxyLogin->isEnabled(), loginEnabled);
    QCOMPARE(ui->lineEditProxyPassword->isEnabled(), loginEnabled);
    QCOMPARE(ui->lineEditProxyAddress->text(), address);
    QCOMPARE(ui->lineEditProxyPort->text(), QStringLiteral("3128"));

    // Whatever the selection, OK keeps the field texts.
    QTest::mouseClick(ui->buttonOk, Qt::LeftButton);
    QCOMPARE(dialog.options_proxy().server, std::string("proxy.example"));
    QCOMPARE(int(dialog.options_proxySelectType()), type);
}

void OptionsDialogTest::systemProxyQueryReportsUnavailable()
{
    NetProxy proxy;
    proxy.server = "proxy.example";
    proxy.port = 3128;
    COptionsDialog dialog;
    dialog.options_setProxy(proxy);
    dialog.show();
    Ui_COptionsDialog* ui = dialog.ui();
    // The combo does not offer the system's proxy on this platform; an item with its value stands in for it.
    ui->comboBoxProxyConfigType->addItem(QStringLiteral("system"), QVariant(int(nimbral::web::SystemProxy)));
    ui->comboBoxProxyConfigType->setCurrentIndex(2);

    QVERIFY(ui->lineEditProxyAddress->text().isEmpty());
    QVERIFY(ui->lineEditProxyPort->text().isEmpty());
    QVERIFY(!ui->lineEditProxyAddress->isEnabled());
    QVERIFY(ui->lineEditProxyLogin->isEnabled());
    QTRY_COMPARE(ui->labelNetworkLogs->text(), QStringLiteral("Failed to get system proxy settings. Error: 5/70."));
    QTRY_VERIFY(ui->comboBoxProxyConfigType->isEnabled());
    QCOMPARE(ui->labelNetworkLogs->palette().color(QPalette::Text), QColor(255, 0, 0));
}

void OptionsDialogTest::deleteSourceFileEnablesItsConfirmation()
{
    COptionsDialog dialog;
    dialog.options_setDeleteSourceFileAfterEncryption(false);
    dialog.options_setConfirmDeleteSourceFileAfterEncryption(true);
    dialog.show();
    Ui_COptionsDialog* ui = dialog.ui();
    QVERIFY(!ui->checkBoxConfirmDeleteSourceFile->isEnabled());
    ui->checkBoxDeleteSourceFile->setChecked(true);
    QVERIFY(ui->checkBoxConfirmDeleteSourceFile->isEnabled());
    ui->checkBoxDeleteSourceFile->setChecked(false);
    QVERIFY(!ui->checkBoxConfirmDeleteSourceFile->isEnabled());
    QVERIFY(ui->checkBoxConfirmDeleteSourceFile->isChecked());
    QTest::mouseClick(ui->buttonOk, Qt::LeftButton);
    QCOMPARE(dialog.options_confirmDeleteSourceFileAfterEncryption(), true);
    // The two shell options cannot be changed here.
    QVERIFY(!ui->checkBoxIntergaretToContextMenu->isEnabled());
    QVERIFY(!ui->checkBoxAddSendTo->isEnabled());
}

void OptionsDialogTest::samplesFollowTheFileNameControls()
{
    COptionsDialog dialog;
    dialog.options_setEncFileNamePrefix(QStringLiteral("x_"));
    dialog.show();
    Ui_COptionsDialog* ui = dialog.ui();
    QCOMPARE(ui->lineEditSampleForEnc->text(), QStringLiteral("MyFile.txt.enc"));
    QCOMPARE(ui->lineEditSampleForDec->text(), QStringLiteral("MyFile.txt.dec"));
    QVERIFY(ui->lineEditSampleForEnc->isReadOnly());

    ui->checkBoxAddPrefixForEnc->setChecked(true);
    QCOMPARE(ui->lineEditSampleForEnc->text(), QStringLiteral("/x_MyFile.txt.enc"));
    QTest::keyClick(ui->lineEditAddPrefixForEnc, Qt::Key_Y);
    QCOMPARE(ui->lineEditSampleForEnc->text(), QStringLiteral("/x_yMyFile.txt.enc"));
    ui->checkBoxAddExtForDec->setChecked(false);
    QCOMPARE(ui->lineEditSampleForDec->text(), QStringLiteral("MyFile.txt"));
    ui->lineEditAddSuffixForDec->setText(QStringLiteral("_s"));
    ui->checkBoxAddSuffixForDec->setChecked(true);
    QCOMPARE(ui->lineEditSampleForDec->text(), QStringLiteral("/MyFile_s.txt"));
    QCOMPARE(ui->lineEditSampleForEnc->text(), QStringLiteral("/x_yMyFile.txt.enc"));
}

void OptionsDialogTest::outputFolderChooser()
{
    TestableOptionsDialog dialog;
    dialog.options_setOutputDirPath(QStringLiteral("/start/here"));
    dialog.show();
    Ui_COptionsDialog* ui = dialog.ui();
    ui->lineEditDefaultOutputDir->setText(QStringLiteral("typed"));

    dialog.chosenDirectory = QString();
    QTest::mouseClick(ui->buttonDefaultOutputDir, Qt::LeftButton);
    QCOMPARE(dialog.chooserStart, QStringLiteral("/start/here"));
    QCOMPARE(ui->lineEditDefaultOutputDir->text(), QStringLiteral("typed"));

    dialog.chosenDirectory = QStringLiteral("  /chosen/folder ");
    QTest::mouseClick(ui->buttonDefaultOutputDir, Qt::LeftButton);
    QCOMPARE(ui->lineEditDefaultOutputDir->text(), QStringLiteral("/chosen/folder"));
}

void OptionsDialogTest::viewLogFileOpensAnExistingFolderOnly()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString const logDir = folder.path() + QStringLiteral("/logs #1");
    QVERIFY(QDir().mkpath(logDir));

    widgettest::UrlRecorder desktop({QStringLiteral("file")});
    TestableOptionsDialog dialog;
    dialog.show();
    dialog.onUiViewLogFileClicked(QStringLiteral("#"));
    QVERIFY(desktop.opened.empty());

    TestableOptionsDialog missing;
    missing.options_setAppLogFilePath(folder.path() + QStringLiteral("/gone/quorvane.log"));
    missing.show();
    missing.onUiViewLogFileClicked(QStringLiteral("#"));
    QVERIFY(desktop.opened.empty());

    TestableOptionsDialog existing;
    existing.options_setAppLogFilePath(logDir + QStringLiteral("/quorvane.log"));
    existing.show();
    QCOMPARE(existing.ui()->lineEditLogFile->text(), logDir + QStringLiteral("/quorvane.log"));
    existing.onUiViewLogFileClicked(QStringLiteral("#"));
    QCOMPARE(desktop.opened.size(), 1);
    QCOMPARE(desktop.opened[0].toLocalFile(), logDir);
}

void OptionsDialogTest::aLinkNoProgramOpensShowsNothing_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("address");
    QTest::newRow("log folder") << "labelViewLogFile" << QDir::tempPath();
    QTest::newRow("support e-mail") << "labelEmailUrl" << thisapp::aboutSupportEmailAddress();
    QTest::newRow("home page") << "labelHomePageUrl" << thisapp::aboutHomePageAddress();
    QTest::newRow("donate") << "labelDonateUrl" << thisapp::aboutDonateAddress();
}

// With no program on the desktop for the address, nothing opens and nothing is shown.
void OptionsDialogTest::aLinkNoProgramOpensShowsNothing()
{
    QFETCH(QString, link);
    QFETCH(QString, address);
    // No stand-in takes the address: the offscreen desktop has no program for any.
    TestableOptionsDialog dialog;
    dialog.options_setAppLogFilePath(QDir::tempPath() + QStringLiteral("/quorvane.log"));
    dialog.show();
    auto* label = dialog.findChild<QLabel*>(link);
    QVERIFY(label != nullptr);
    QString const html = label->text();
    int const start = html.indexOf(QStringLiteral("href=\"")) + 6;
    QString const target = html.mid(start, html.indexOf(QLatin1Char('"'), start) - start);

    QWidgetList const shownBefore = dialogtest::shownWindows();
    dialogtest::SMessageBoxSeen const seen
        = dialogtest::messageBoxOf([label, target] { emit label->linkActivated(target); });
    QCoreApplication::processEvents();
    QVERIFY2(seen.text.isEmpty(), qPrintable(address + QStringLiteral(": ") + seen.text));
    QCOMPARE(dialogtest::shownWindows(), shownBefore);
    QVERIFY(dialog.isVisible());
}

void OptionsDialogTest::supportEmailHasTheApplicationAsSubject()
{
    widgettest::UrlRecorder desktop({QStringLiteral("mailto")});
    TestableOptionsDialog dialog;
    dialog.show();
    dialog.onUiSupportEmailClicked(QStringLiteral("#"));
    QCOMPARE(desktop.opened.size(), 1);
    QCOMPARE(desktop.opened[0].scheme(), QStringLiteral("mailto"));
    QCOMPARE(desktop.opened[0].query(), QStringLiteral("subject=Quorvane"));
}

void OptionsDialogTest::networkCheckReportsItsResult_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QColor>("color");
    QColor const red(255, 0, 0);
    QTest::newRow("completed") << 0 << 0 << 404 << "Internet connection was checked successfully" << QColor(0, 95, 0);
    QTest::newRow("no library") << 5 << 42 << 0 << "Failed to check network connection. Error: 5/42." << red;
    // The codes alone: neither libcurl's words nor the HTTP status are part of the verdict.
    QTest::newRow("connection refused") << 50 << 7 << 0 << "Failed to check network connection. Error: 50/7." << red;
    QTest::newRow("timed out") << 50 << 28 << 0 << "Failed to check network connection. Error: 50/28." << red;
    QTest::newRow("server name not found") << 50 << 6 << 0 << "Failed to check network connection. Error: 50/6." << red;
    QTest::newRow("proxy refused") << 50 << 22 << 407 << "Failed to check network connection. Error: 50/22." << red;
    QTest::newRow("two pairs") << 50 << 22 << 502 << "Failed to check network connection. Error: 50/22." << red;
}

void OptionsDialogTest::networkCheckReportsItsResult()
{
    QFETCH(int, category);
    QFETCH(int, code);
    QFETCH(int, httpStatus);
    QFETCH(QString, message);
    QFETCH(QColor, color);

    // libcurl's words for a code, as the loaded library gives them.
    nimbral::err::setCurlTextSource(
        [](int curlCode) { return curlCode == 7 ? std::string("Couldn't connect to server") : std::string(); });
    auto check = std::make_shared<FakeNetworkCheck>(outcomeOf(category, code, httpStatus));
    COptionsDialog dialog;
    dialog.setNetworkCheck(check);
    dialog.show();
    Ui_COptionsDialog* ui = dialog.ui();
    // "No proxy" is selected, yet the check goes through the proxy typed in the fields.
    ui->lineEditProxyAddress->setText(QStringLiteral(" proxy.example "));
    ui->lineEditProxyPort->setText(QStringLiteral("3128"));
    QTest::mouseClick(ui->buttonCheckConnection, Qt::LeftButton);

    QTRY_COMPARE(ui->labelNetworkLogs->text(), message);
    QTRY_VERIFY(ui->buttonCheckConnection->isEnabled());
    QCOMPARE(ui->labelNetworkLogs->palette().color(QPalette::Text), color);
    QCOMPARE(check->proxies().size(), std::size_t(1));
    QCOMPARE(check->proxies()[0].server, std::string("proxy.example"));
    QCOMPARE(check->proxies()[0].port, 3128);
}

void OptionsDialogTest::aCheckThatThrowsEndsWithAVerdict_data()
{
    QTest::addColumn<bool>("outOfMemory");
    QTest::addColumn<QString>("message");
    QTest::newRow("memory ran out") << true << "Failed to check network connection. Error: 1/12.";
    QTest::newRow("anything else") << false << "Failed to check network connection. Error: 5/3001.";
}

// A check that throws still ends with a verdict, and the button comes back for the next one.
void OptionsDialogTest::aCheckThatThrowsEndsWithAVerdict()
{
    QFETCH(bool, outOfMemory);
    QFETCH(QString, message);

    COptionsDialog dialog;
    dialog.setNetworkCheck(std::make_shared<ThrowingNetworkCheck>(outOfMemory));
    dialog.show();
    Ui_COptionsDialog* ui = dialog.ui();
    QTest::mouseClick(ui->buttonCheckConnection, Qt::LeftButton);

    QTRY_COMPARE(ui->labelNetworkLogs->text(), message);
    QTRY_VERIFY(ui->buttonCheckConnection->isEnabled());
    QCOMPARE(ui->labelNetworkLogs->palette().color(QPalette::Text), QColor(255, 0, 0));
}

// The first check's thread has ended while its finished notice still waits in the queue when the next click
// starts a second check. The late notice must not read the second check's fresh record as its own verdict.
void OptionsDialogTest::aLateVerdictOfAnEarlierCheckIsNotShown()
{
    auto check = std::make_shared<FakeNetworkCheck>(outcomeOf(5, 42));
    COptionsDialog dialog;
    dialog.setNetworkCheck(check);
    dialog.show();
    Ui_COptionsDialog* ui = dialog.ui();
    QTest::mouseClick(ui->buttonCheckConnection, Qt::LeftButton);
    QVERIFY(check->waitForChecks(1));
    check->answerWith(outcomeOf(5, 3000), FakeNetworkCheck::UntilReleased);

    // No event is processed here, so the first notice stays queued. A click while the first thread still runs
    // does nothing; the first one after its end starts the second check.
    auto const deadline = std::chrono::steady_clock::now() + FakeNetworkCheck::kBound;
    do
        dialog.onUiCheckNetworkConnection();
    while (!check->waitForChecks(2, std::chrono::milliseconds(10)) && std::chrono::steady_clock::now() < deadline);
    QCOMPARE(check->proxies().size(), std::size_t(2));

    QCoreApplication::processEvents();
    QVERIFY(ui->labelNetworkLogs->text().isEmpty());
    check->release();
    QTRY_COMPARE(ui->labelNetworkLogs->text(), QStringLiteral("Failed to check network connection. Error: 5/3000."));
}

// A start that the thread refuses leaves no run to report: the button comes back on at once with the reason, and
// the next click checks.
void OptionsDialogTest::aRefusedStartTurnsTheButtonBackOn()
{
    auto check = std::make_shared<FakeNetworkCheck>(outcomeOf(0, 0));
    COptionsDialog dialog;
    dialog.setNetworkCheck(check);
    dialog.setCheckThread(std::make_unique<CRefusingThread>(1));
    dialog.show();
    Ui_COptionsDialog* ui = dialog.ui();
    QTest::mouseClick(ui->buttonCheckConnection, Qt::LeftButton);
    QVERIFY(ui->buttonCheckConnection->isEnabled());
    QCOMPARE(ui->labelNetworkLogs->text(), QStringLiteral("Failed to start the network check. Error: 5/8."));
    QCOMPARE(ui->labelNetworkLogs->palette().color(QPalette::Text), QColor(255, 0, 0));

    QTest::mouseClick(ui->buttonCheckConnection, Qt::LeftButton);
    QTRY_COMPARE(ui->labelNetworkLogs->text(), QStringLiteral("Internet connection was checked successfully"));
    QVERIFY(ui->buttonCheckConnection->isEnabled());
    QCOMPARE(check->proxies().size(), std::size_t(1));
}

// The check takes the fields as they are at the click, each trimmed; fields edited while it runs change neither the
// check nor its verdict, which shows no part of the proxy's login or password.
void OptionsDialogTest::theCheckTakesTheFieldsAtTheClick_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("portChecked");
    QTest::newRow("proxy") << " 127.0.0.1 "
                           << " 18999"
                           << "127.0.0.1" << 18999;
    QTest::newRow("proxy address with its own port") << "http://proxy.example:8080"
                                                     << "3128"
                                                     << "http://proxy.example:8080" << 3128;
    QTest::newRow("login written into the address") << "http://joe:s3cret@proxy.example:8080"
                                                    << "3128"
                                                    << "http://joe:s3cret@proxy.example:8080" << 3128;
    QTest::newRow("no address") << ""
                                << "3128"
                                << "" << 3128;
    QTest::newRow("port not a number") << "proxy.example"
                                       << "31a"
                                       << "proxy.example" << 0;
}

void OptionsDialogTest::theCheckTakesTheFieldsAtTheClick()
{
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, server);
    QFETCH(int, portChecked);
    auto check = std::make_shared<FakeNetworkCheck>(outcomeOf(50, 7), FakeNetworkCheck::UntilReleased);
    COptionsDialog dialog;
    dialog.setNetworkCheck(check);
    dialog.show();
    Ui_COptionsDialog* ui = dialog.ui();
    ui->lineEditProxyAddress->setText(address);
    ui->lineEditProxyPort->setText(port);
    ui->lineEditProxyLogin->setText(QStringLiteral(" alice "));
    ui->lineEditProxyPassword->setText(QStringLiteral(" s3cret "));
    QTest::mouseClick(ui->buttonCheckConnection, Qt::LeftButton);
    QVERIFY(check->waitForChecks(1));
    ui->lineEditProxyAddress->setText(QStringLiteral("10.0.0.9"));
    ui->lineEditProxyPort->setText(QStringLiteral("18407"));
    check->release();

    QTRY_VERIFY(ui->buttonCheckConnection->isEnabled());
    QCOMPARE(ui->labelNetworkLogs->text(), QStringLiteral("Failed to check network connection. Error: 50/7."));
    QCOMPARE(check->proxies().size(), std::size_t(1));
    NetProxy const checked = check->proxies()[0];
    QCOMPARE(QString::fromStdString(checked.server), server);
    QCOMPARE(checked.port, portChecked);
    QCOMPARE(checked.login, std::string("alice"));
    QCOMPARE(checked.password, std::string("s3cret"));
}

// Nothing is shown when a check starts: the line keeps the last verdict, in its colour, until the new one arrives.
void OptionsDialogTest::theLineKeepsTheLastVerdictWhileACheckRuns()
{
    auto check = std::make_shared<FakeNetworkCheck>(outcomeOf(5, 42));
    COptionsDialog dialog;
    startCheck(dialog, check);
    Ui_COptionsDialog* ui = dialog.ui();
    QString const failed = QStringLiteral("Failed to check network connection. Error: 5/42.");
    QTRY_COMPARE(ui->labelNetworkLogs->text(), failed);
    QTRY_VERIFY(ui->buttonCheckConnection->isEnabled());

    check->answerWith(outcomeOf(0, 0), FakeNetworkCheck::UntilReleased);
    QTest::mouseClick(ui->buttonCheckConnection, Qt::LeftButton);
    QVERIFY(check->waitForChecks(2));
    // The check's start notice has reached the dialog.
    QCoreApplication::processEvents();
    QVERIFY(!ui->buttonCheckConnection->isEnabled());
    QCOMPARE(ui->labelNetworkLogs->text(), failed);
    QCOMPARE(ui->labelNetworkLogs->palette().color(QPalette::Text), QColor(255, 0, 0));

    check->release();
    QTRY_COMPARE(ui->labelNetworkLogs->text(), QStringLiteral("Internet connection was checked successfully"));
    QCOMPARE(ui->labelNetworkLogs->palette().color(QPalette::Text), QColor(0, 95, 0));
}

void OptionsDialogTest::closingStopsAndWaitsForARunningCheck()
{
    auto check = std::make_shared<FakeNetworkCheck>(outcomeOf(50, 42), FakeNetworkCheck::UntilStopped);
    COptionsDialog dialog;
    startCheck(dialog, check);
    Ui_COptionsDialog* ui = dialog.ui();
    // A second click while the check runs starts nothing.
    QTest::mouseClick(ui->buttonCheckConnection, Qt::LeftButton);

    // Cancel runs the close event, which stops the check and waits for it; the job then reports nothing.
    QTest::mouseClick(ui->buttonCancel, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(check->isFinished());
    QCoreApplication::processEvents();
    QVERIFY(ui->labelNetworkLogs->text().isEmpty());
    QCOMPARE(check->proxies().size(), std::size_t(1));
}

void OptionsDialogTest::aSecondCheckWaitsForTheVerdictOfTheFirst_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("clicked") << false;
    QTest::newRow("space on the focused button") << true;
}

// A proxy that takes the request and never answers holds the check. Until its verdict the line shows nothing new,
// the button is off, so a click with other settings starts nothing, and no other control has taken the keyboard;
// the verdict is the time-out of the settings checked, and the button then takes the keyboard back. Only the next
// click checks the new settings.
void OptionsDialogTest::aSecondCheckWaitsForTheVerdictOfTheFirst()
{
    QFETCH(bool, byKeyboard);
    webtest::LocalHttpServer silentProxy(nullptr);
    webtest::LocalHttpServer refusingProxy(
        "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    COptionsDialog dialog;
    dialog.setNetworkCheck(std::make_shared<thisapp::CCurlNetworkCheck>(nimbral::curl::CheckTimeouts{2000, 2000}));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    Ui_COptionsDialog* ui = dialog.ui();
    // The network page is the one in front, as when the user works on it.
    for (QWidget* page = ui->buttonCheckConnection; page != nullptr; page = page->parentWidget()) {
        if (ui->tabWidget->indexOf(page) >= 0)
            ui->tabWidget->setCurrentWidget(page);
    }
    auto useProxy = [ui](webtest::LocalHttpServer const& proxy) {
        ui->lineEditProxyAddress->setText(QStringLiteral("127.0.0.1"));
        ui->lineEditProxyPort->setText(QString::number(proxy.port()));
    };
    auto pressCheck = [ui, byKeyboard] {
        if (byKeyboard)
            QTest::keyClick(ui->buttonCheckConnection, Qt::Key_Space);
        else
            QTest::mouseClick(ui->buttonCheckConnection, Qt::LeftButton);
    };

    useProxy(silentProxy);
    ui->buttonCheckConnection->setFocus();
    pressCheck();
    QVERIFY(silentProxy.waitForRequest());
    // The check's start notice has reached the dialog.
    QCoreApplication::processEvents();
    QVERIFY(ui->labelNetworkLogs->text().isEmpty());
    QVERIFY(!ui->buttonCheckConnection->isEnabled());
    QCOMPARE(QApplication::focusWidget(), nullptr);

    useProxy(refusingProxy);
    pressCheck();
    QTRY_VERIFY_WITH_TIMEOUT(!ui->labelNetworkLogs->text().isEmpty(), 10000);
    // The verdict is the silent proxy's time-out, not the refusal of the one now in the fields.
    QCOMPARE(ui->labelNetworkLogs->text(), QStringLiteral("Failed to check network connection. Error: 50/28."));
    QVERIFY(ui->buttonCheckConnection->isEnabled());
    QCOMPARE(QApplication::focusWidget(), ui->buttonCheckConnection);
    QVERIFY(refusingProxy.requests().empty());

    pressCheck();
    QVERIFY(refusingProxy.waitForRequest());
    QTRY_COMPARE(ui->labelNetworkLogs->text(), QStringLiteral("Failed to check network connection. Error: 50/22."));
}

void OptionsDialogTest::escapeLeavesTheCheckToTheDestructor()
{
    auto check = std::make_shared<FakeNetworkCheck>(outcomeOf(0, 0), FakeNetworkCheck::UntilStopped);
    {
        COptionsDialog dialog;
        startCheck(dialog, check);
        // Escape rejects without a close event, so the check keeps running while the dialog is hidden.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    // Destroying the dialog stopped the check and waited for it: the fake's wait ended.
    QVERIFY(check->isFinished());
    QCOMPARE(check->proxies().size(), std::size_t(1));
}

void OptionsDialogTest::aCheckThatIgnoresItsStopIsLeftToEndByItself_data()
{
    addWaysToEndTheDialog();
}

void OptionsDialogTest::aCheckThatIgnoresItsStopIsLeftToEndByItself()
{
    QFETCH(bool, cancel);
    auto check = std::make_shared<FakeNetworkCheck>(outcomeOf(0, 0), FakeNetworkCheck::UntilReleased);
    {
        COptionsDialog dialog;
        startCheck(dialog, check);
        endDialog(dialog, cancel);
    }
    // The dialog is gone while the check still runs: nothing waited for it.
    QVERIFY(!check->isFinished());
    check->release();
    QVERIFY(check->waitUntilFinished());
}

void OptionsDialogTest::systemProxySettingsButton()
{
    TestableOptionsDialog dialog;
    dialog.show();
    Ui_COptionsDialog* ui = dialog.ui();
    // Whether a settings program opened or not, the button shows nothing.
    for (bool const found : {true, false}) {
        dialog.settingsProgramFound = found;
        QTest::mouseClick(ui->buttonSystemProxySettings, Qt::LeftButton);
        QVERIFY2(ui->labelNetworkLogs->text().isEmpty(), qPrintable(ui->labelNetworkLogs->text()));
    }
}

void OptionsDialogTest::builtInCheckGoesThroughTheTypedProxy_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QString const notFound = QStringLiteral("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Any completed exchange counts, an HTTP error status included, but not the proxy's own refusal.
    QTest::newRow("404") << "127.0.0.1" << notFound << "Internet connection was checked successfully";
    QTest::newRow("407") << "127.0.0.1"
                         << "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\nConnection: "
                            "close\r\n\r\n"
                         << "Failed to check network connection. Error: 50/22.";
    // The port field is the proxy's port for an address without a ':', a user name in it or not.
    QTest::newRow("user name, no port") << "user@127.0.0.1" << notFound
                                        << "Internet connection was checked successfully";
}

// The built-in check with the real libcurl: a server on 127.0.0.1 plays the proxy, so nothing leaves the machine.
void OptionsDialogTest::builtInCheckGoesThroughTheTypedProxy()
{
    QFETCH(QString, address);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    webtest::LocalHttpServer proxy(answer.toLatin1().constData());
    COptionsDialog dialog;
    dialog.show();
    Ui_COptionsDialog* ui = dialog.ui();
    ui->lineEditProxyAddress->setText(address);
    ui->lineEditProxyPort->setText(QString::number(proxy.port()));
    QTest::mouseClick(ui->buttonCheckConnection, Qt::LeftButton);

    QTRY_COMPARE(ui->labelNetworkLogs->text(), message);
    QTRY_VERIFY(ui->buttonCheckConnection->isEnabled());
    QVERIFY(proxy.waitForRequest());
    QVERIFY(QString::fromStdString(proxy.requests().at(0))
                .startsWith(QStringLiteral("POST ") + QString::fromLatin1(nimbral::curl::kCheckUrl)));
}

void OptionsDialogTest::aLongProxyPasswordIsNeitherShownNorLogged_data()
{
    // 300 characters with "/", "@" and ":" only near the end: libcurl's words, cut at 255 characters, would hold
    // the first 216 of them and no whole part between the marks.
    QString password;
    std::uint32_t random = 11;
    QString const letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    for (int i = 0; i < 300; ++i) {
        random = random * 1103515245u + 12345u;
        password += i == 240 ? QChar('/')
            : i == 265       ? QChar('@')
            : i == 285       ? QChar(':')
                             : letters[(random >> 16) % 62];
    }
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    // Nothing listens on port 1 of 127.0.0.1.
    QTest::newRow("in the address") << QStringLiteral("http://joe:%1@127.0.0.1:1").arg(password) << QString()
                                    << password;
    QTest::newRow("in the address, port in its field")
        << QStringLiteral("http://joe:%1@127.0.0.1").arg(password) << QString() << password;
    QTest::newRow("in the password field") << QStringLiteral("127.0.0.1:1") << QStringLiteral("joe") << password;
}

// The real libcurl, the dialog's verdict and the log file: no 8-character piece of the password is in either.
void OptionsDialogTest::aLongProxyPasswordIsNeitherShownNorLogged()
{
    QFETCH(QString, address);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    std::string const logPath = QDir(folder.path()).filePath(QStringLiteral("quorvane.log")).toStdString();
    auto* sender = nimbral::logger::internal::LogSender<char>::instance();
    sender->setLevel(nimbral::logger::Trace);
    auto* appender = new nimbral::logger::LogAppenderUtf8File(1, logPath);
    QVERIFY(sender->appenders().add(appender).isOk());
    QVERIFY(appender->start().isOk());

    QString verdict;
    {
        COptionsDialog dialog;
        dialog.setNetworkCheck(std::make_shared<thisapp::CCurlNetworkCheck>(nimbral::curl::CheckTimeouts{5000, 5000}));
        dialog.show();
        Ui_COptionsDialog* ui = dialog.ui();
        ui->lineEditProxyAddress->setText(address);
        ui->lineEditProxyPort->setText(QStringLiteral("1"));
        ui->lineEditProxyLogin->setText(login);
        ui->lineEditProxyPassword->setText(password);
        QTest::mouseClick(ui->buttonCheckConnection, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!ui->labelNetworkLogs->text().isEmpty(), 20000);
        verdict = ui->labelNetworkLogs->text();
    }
    // Letting go of the file appender writes what it holds.
    sender->setLevel(0);
    sender->appenders().clear();
    QFile file(QString::fromStdString(logPath));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString const logged = QString::fromUtf8(file.readAll());

    QVERIFY2(verdict.startsWith(QStringLiteral("Failed to check network connection.")), qPrintable(verdict));
    QVERIFY2(logged.contains(QStringLiteral("Failed to check connection.")), qPrintable(logged));
    for (int i = 0; i + 8 <= password.size(); ++i) {
        QString const piece = password.mid(i, 8);
        QVERIFY2(!verdict.contains(piece), qPrintable(piece + QStringLiteral(" in: ") + verdict));
        QVERIFY2(!logged.contains(piece), qPrintable(piece + QStringLiteral(" in: ") + logged));
    }
}

void OptionsDialogTest::closingStopsABuiltInCheckThatReceivesNothing()
{
    webtest::LocalHttpServer silentProxy(nullptr);
    COptionsDialog dialog;
    dialog.show();
    Ui_COptionsDialog* ui = dialog.ui();
    ui->lineEditProxyAddress->setText(QStringLiteral("127.0.0.1"));
    ui->lineEditProxyPort->setText(QString::number(silentProxy.port()));
    QTest::mouseClick(ui->buttonCheckConnection, Qt::LeftButton);
    QVERIFY(silentProxy.waitForRequest());

    // The close event stops the transfer and waits for the job, which then reports nothing.
    QTest::mouseClick(ui->buttonCancel, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCoreApplication::processEvents();
    QVERIFY(ui->labelNetworkLogs->text().isEmpty());
}

void OptionsDialogTest::closingDoesNotWaitForAHangingNameLookup_data()
{
    addWaysToEndTheDialog();
}

void OptionsDialogTest::closingDoesNotWaitForAHangingNameLookup()
{
    QFETCH(bool, cancel);
    webtest::SlowLookupScope slowLookup;
    {
        COptionsDialog dialog;
        dialog.show();
        Ui_COptionsDialog* ui = dialog.ui();
        ui->lineEditProxyAddress->setText(QString::fromLatin1(webtest::kSlowHost));
        ui->lineEditProxyPort->setText(QStringLiteral("3128"));
        QTest::mouseClick(ui->buttonCheckConnection, Qt::LeftButton);
        QVERIFY(slowLookup.waitForLookup());
        endDialog(dialog, cancel);
    }
    // The window had control back while the lookup still hung.
    QVERIFY(slowLookup.lookupInProgress());
}

void OptionsDialogTest::secondShowFillsNothing()
{
    COptionsDialog dialog;
    dialog.options_setUseSalt(true);
    dialog.show();
    QVERIFY(dialog.ui()->checkBoxUseSalt->isChecked());
    QCOMPARE(dialog.ui()->tabWidget->currentIndex(), 0);
    dialog.ui()->checkBoxUseSalt->setChecked(false);
    dialog.hide();
    dialog.options_setUseSalt(true);
    dialog.show();
    QVERIFY(!dialog.ui()->checkBoxUseSalt->isChecked());
}

void OptionsDialogTest::passwordIsNeverShown()
{
    NetProxy proxy;
    proxy.password = "s3cret";
    COptionsDialog dialog;
    dialog.options_setProxy(proxy);
    dialog.show();
    QCOMPARE(dialog.ui()->lineEditProxyPassword->echoMode(), QLineEdit::Password);
    QVERIFY(!dialog.ui()->lineEditProxyPassword->displayText().contains(QStringLiteral("s3cret")));
    QVERIFY(dialog.minimumSize() == QSize(650, 450));
}

int runOptionsDialogTests(int argc, char** argv)
{
    OptionsDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "OptionsDialogTest.moc"
