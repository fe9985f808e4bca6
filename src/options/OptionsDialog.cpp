/*
 * Implements the options dialog: the constructor builds the form, fills the tables that never
 * change (shortcuts, log levels) and wires every control. The first show copies the option members
 * in m_options into the controls. updateMemberValues copies the controls back into those members.
 * Apply hands a complete record to the options callback and leaves the dialog open. OK keeps the
 * values for the opener's getters and accepts. Cancel restates the language in force and closes.
 * Closing and destruction both go through stopJobs, which raises the closing flag, stops the
 * network check and waits for both worker threads.
 */
#include "options/OptionsDialog.h"

#include "app/LocaleCallback.h"
#include "dialogs/DialogFrame.h"
#include "dialogs/LinkOpener.h"
#include "dialogs/ShortcutList.h"
#include "i18n/FindLocale.h"
#include "i18n/StrBundle.h"
#include "i18n/Translation.h"
#include "logger/LogLevel.h"
#include "options/AppOptionsChanged.h"
#include "options/CurlNetworkCheck.h"
#include "tables/Colors.h"
#include "tables/LocaleTable.h"
#include "thisapp/FileHelpers.h"
#include "ui_OptionsDialog.h"
#include "widgets/CryptoAlgItems.h"
#include "widgets/MessageLine.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QShowEvent>

#include <chrono>
#include <mutex>
#include <vector>

namespace {

using nimbral::i18n::internal::localeById;

// How long closing waits for a stopped network check before it leaves the check to end by itself.
constexpr std::chrono::milliseconds kNetworkCheckCloseGrace{500};

// True only when the locale table has a row for the id; combo data is checked this way before it
// is stored as a locale id or handed on.
bool isLocaleId(unsigned long lcid)
{
    return localeById(lcid) != nullptr;
}

// The first item whose valid data equals value becomes current; nothing changes when none does.
template <class T, class Read>
void selectItemByData(QComboBox* combo, T value, Read read)
{
    // A linear scan that skips items without data and stops at the first match, so among
    // duplicates the earliest wins; read converts the variant (toInt, toUInt) to the type of
    // value.
    for (int i = 0; i < combo->count(); ++i) {
        QVariant const data = combo->itemData(i);
        if (data.isValid() && read(data) == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

// Qt emits stateChanged only when the state really changes; since connectControls runs before
// fillControls, filling a box can already reach its handler.
void setCheck(QCheckBox* box, bool checked)
{
    box->setChecked(checked);
}

} // namespace

COptionsDialog::COptionsDialog(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui_COptionsDialog)
    , m_networkCheck(std::make_shared<thisapp::CCurlNetworkCheck>())
    , m_detachedNetworkCheck(kNetworkCheckCloseGrace)
{
    // Without its setters the dialog shows these two differently from the record's defaults.
    m_options.useDefaultAlgorithmAtStarting = false;
    m_options.appFontSize = 8;
    // Both threads take this dialog as their runnable, each with its own id from the header's
    // constants.
    m_systemProxyThread.setId(kSystemProxyThreadId);
    m_systemProxyThread.setRunnable(this);
    auto checkThread = std::make_unique<nimbral::thread::Thread>();
    checkThread->setId(kCheckNetworkThreadId);
    // m_checkNetworkThread is still null here, so setCheckThread waits for nothing and just
    // installs the thread.
    setCheckThread(std::move(checkThread));

    // The palette must hold its text colour before setUpMessageLine hands it to the network
    // message label below.
    m_messagePalette.setBrush(QPalette::All, QPalette::Text, QBrush(thisapp::colorInfoText, Qt::SolidPattern));
    // Every m_ui access depends on setupUi having built the widgets, so nothing in the form is
    // touched before this.
    m_ui->setupUi(this);
    thisapp::setPlainDialogFrame(this, {m_ui->buttonApply, m_ui->buttonOk, m_ui->buttonCancel});
    thisapp::setUpMessageLine(m_ui->labelNetworkLogs, m_messagePalette);

    // The list widget is parented to the dialog, and the combo shows its model. Algorithm items
    // that resetCryptoAlgs later puts into the list therefore appear in the combo.
    m_algListWidget = new QListWidget(this);
    m_ui->comboBoxDefaultAlg->setModel(m_algListWidget->model());
    m_ui->comboBoxDefaultAlg->setView(m_algListWidget);

    // These two are filled once, here; retranslateUi on Apply leaves their rows as they are.
    fillShortcutTable();
    fillLogLevels();
    // Both boxes stay disabled, so whatever the setters stored comes back unchanged through
    // updateMemberValues.
    m_ui->checkBoxIntergaretToContextMenu->setEnabled(false);
    m_ui->checkBoxAddSendTo->setEnabled(false);
    m_ui->lineEditSampleForEnc->setReadOnly(true);
    m_ui->lineEditSampleForDec->setReadOnly(true);
    connectControls();
}

COptionsDialog::~COptionsDialog()
{
    // A dialog ended with OK or Escape got no close event: stop the jobs here, before anything they use goes.
    stopJobs();
    // m_ui is a plain pointer owned by the dialog. It is deleted only after stopJobs has waited
    // for both threads.
    delete m_ui;
}

void COptionsDialog::setTranslationListProvider(nimbral::i18n::internal::ITranslationListProvider<char>* provider)
{
    // Not owned. While it is null, the language combo stays empty and updateMemberValues falls
    // back to the default locale id.
    m_translationListProvider = provider;
}

void COptionsDialog::setLocaleCallback(nimbral::i18n::internal::ILocaleCallback<char>* callback)
{
    // Not owned. While it is null, Cancel restates no language.
    m_localeCallback = callback;
}

void COptionsDialog::setCryptoAlgProvider(thisapp::ICryptoAlgProvider* provider)
{
    // Not owned; it is handed as it is to resetCryptoAlgs at the first show.
    m_cryptoAlgProvider = provider;
}

void COptionsDialog::setOptionsChangedCallback(thisapp::IAppOptionsChanged* callback)
{
    // Not owned. While it is null, Apply does nothing at all, not even read the controls.
    m_optionsChangedCallback = callback;
}

void COptionsDialog::setNetworkCheck(std::shared_ptr<thisapp::INetworkCheck> check)
{
    // Null is replaced by a fresh curl check, so m_networkCheck is never null; stopJobs relies on
    // that.
    m_networkCheck = check != nullptr ? std::move(check) : std::make_shared<thisapp::CCurlNetworkCheck>();
}

void COptionsDialog::setCheckThread(std::unique_ptr<nimbral::thread::IThread> thread)
{
    // The replaced thread is waited on before it is destroyed, so a run still on it ends while its
    // thread object still exists.
    if (m_checkNetworkThread != nullptr)
        m_checkNetworkThread->wait();
    m_checkNetworkThread = std::move(thread);
    // The new thread must not be null: it is dereferenced at once to take this dialog as its
    // runnable.
    m_checkNetworkThread->setRunnable(this);
}

void COptionsDialog::fillShortcutTable()
{
    QTableWidget* table = m_ui->tableWidgetShortcutKeys;
    table->setColumnCount(2);
    table->setColumnWidth(0, 150);
    table->setColumnWidth(1, 400);
    // Comes after setColumnCount, because nameShortcuts puts header items into columns that must
    // already exist.
    nameShortcuts();
    table->verticalHeader()->setDefaultSectionSize(25);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSortingEnabled(false);
    table->horizontalHeader()->setVisible(false);
    table->horizontalHeader()->setHighlightSections(false);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setHighlightSections(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setFrameShadow(QFrame::Plain);
    table->setShowGrid(true);
}

// The table's texts in the language in force: the keys read the same in every language, the descriptions translated.
void COptionsDialog::nameShortcuts()
{
    QTableWidget* table = m_ui->tableWidgetShortcutKeys;
    table->setHorizontalHeaderItem(0, new QTableWidgetItem(tr("Shortcut key")));
    table->setHorizontalHeaderItem(1, new QTableWidgetItem(tr("Description")));
    std::vector<thisapp::SShortcut> const shortcuts
        = thisapp::shortcutList(staticMetaObject.className(), thisapp::EShortcutKeyQuotes::None);
    // The row count is set to exactly the list's size, so calling this again replaces rows rather
    // than appending them.
    table->setRowCount(static_cast<int>(shortcuts.size()));
    int row = 0;
    for (thisapp::SShortcut const& shortcut : shortcuts) {
        table->setItem(row, 0, new QTableWidgetItem(shortcut.keys));
        table->setItem(row, 1, new QTableWidgetItem(shortcut.description));
        ++row;
    }
}

// The long names of the logger's table, untranslated: the same words in every language.
void COptionsDialog::fillLogLevels()
{
    // Each item carries its level as an int. fillControls matches that int against the stored
    // level, and updateMemberValues accepts it only if findLogLevelName knows it.
    for (nimbral::logger::SLogLevelName const& level : nimbral::logger::kLogLevelNames)
        m_ui->comboBoxLogLevel->addItem(QIcon(), QString::fromLatin1(level.longName), QVariant(int(level.level)));
}

void COptionsDialog::connectControls()
{
    Ui_COptionsDialog* ui = m_ui;
    connect(ui->buttonApply, &QPushButton::clicked, this, &COptionsDialog::onUiApply);
    connect(ui->buttonOk, &QPushButton::clicked, this, &COptionsDialog::onUiOk);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &COptionsDialog::onUiCancel);
    connect(ui->buttonCheckConnection, &QPushButton::clicked, this, &COptionsDialog::onUiCheckNetworkConnection);
    connect(ui->buttonSystemProxySettings, &QPushButton::clicked, this, &COptionsDialog::onUiShowSystemProxySettings);
    connect(ui->buttonDefaultOutputDir, &QPushButton::clicked, this, &COptionsDialog::onUiOpenDefaultOutputDir);
    connect(ui->comboBoxLanguage, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &COptionsDialog::onUiLanguageChanged);
    connect(ui->comboBoxProxyConfigType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &COptionsDialog::onUiProxySelectTypeChanged);
    connect(ui->labelEmailUrl, &QLabel::linkActivated, this, &COptionsDialog::onUiSupportEmailClicked);
    connect(ui->labelViewLogFile, &QLabel::linkActivated, this, &COptionsDialog::onUiViewLogFileClicked);
    thisapp::openLabelLinks(ui->labelHomePageUrl);
    thisapp::openLabelLinks(ui->labelDonateUrl);
    connect(ui->checkBoxDeleteSourceFile, &QCheckBox::stateChanged, this,
        &COptionsDialog::onUiDeleteSourceFileAfterEncryptionChanged);

    connect(ui->checkBoxAddExtForEnc, &QCheckBox::stateChanged, this, &COptionsDialog::onUiEncFileNameAddExtChanged);
    connect(
        ui->checkBoxAddSuffixForEnc, &QCheckBox::stateChanged, this, &COptionsDialog::onUiEncFileNameAddSuffixChanged);
    connect(
        ui->checkBoxAddPrefixForEnc, &QCheckBox::stateChanged, this, &COptionsDialog::onUiEncFileNameAddPrefixChanged);
    connect(ui->checkBoxAddDateForEnc, &QCheckBox::stateChanged, this, &COptionsDialog::onUiEncFileNameAddDateChanged);
    connect(ui->lineEditAddExtForEnc, &QLineEdit::textChanged, this, &COptionsDialog::onUiEncFileNameExtChanged);
    connect(ui->lineEditAddSuffixForEnc, &QLineEdit::textChanged, this, &COptionsDialog::onUiEncFileNameSuffixChanged);
    connect(ui->lineEditAddPrefixForEnc, &QLineEdit::textChanged, this, &COptionsDialog::onUiEncFileNamePrefixChanged);
    connect(ui->checkBoxAddExtForDec, &QCheckBox::stateChanged, this, &COptionsDialog::onUiDecFileNameAddExtChanged);
    connect(
        ui->checkBoxAddSuffixForDec, &QCheckBox::stateChanged, this, &COptionsDialog::onUiDecFileNameAddSuffixChanged);
    connect(
        ui->checkBoxAddPrefixForDec, &QCheckBox::stateChanged, this, &COptionsDialog::onUiDecFileNameAddPrefixChanged);
    connect(ui->checkBoxAddDateForDec, &QCheckBox::stateChanged, this, &COptionsDialog::onUiDecFileNameAddDateChanged);
    connect(ui->lineEditAddExtForDec, &QLineEdit::textChanged, this, &COptionsDialog::onUiDecFileNameExtChanged);
    connect(ui->lineEditAddSuffixForDec, &QLineEdit::textChanged, this, &COptionsDialog::onUiDecFileNameSuffixChanged);
    connect(ui->lineEditAddPrefixForDec, &QLineEdit::textChanged, this, &COptionsDialog::onUiDecFileNamePrefixChanged);

    // Emitted on the job threads; the automatic connection queues them to this dialog's thread.
    connect(this, &COptionsDialog::notifyQuerySystemProxySettingsStarted, this,
        &COptionsDialog::onUiQuerySystemProxySettingsStarted);
    connect(this, &COptionsDialog::notifyQuerySystemProxySettingsFinished, this,
        &COptionsDialog::onUiQuerySystemProxySettingsFinished);
    connect(this, &COptionsDialog::notifyCheckNetworkConnectionStarted, this,
        &COptionsDialog::onUiCheckNetworkConnectionStarted);
    connect(this, &COptionsDialog::notifyCheckNetworkConnectionFinished, this,
        &COptionsDialog::onUiCheckNetworkConnectionFinished);
}

// The base handler is not called: the window manager places the dialog.
void COptionsDialog::showEvent(QShowEvent* /*event*/)
{
    // take() makes this run once. Later shows keep what the user left in the controls, and setters
    // called after the first show never reach them.
    if (m_firstShow.take())
        fillControls();
}

void COptionsDialog::fillControls()
{
    Ui_COptionsDialog* ui = m_ui;
    thisapp::SAppOptions const& o = m_options;
    printAbout();
    // The algorithm list is rebuilt from the provider before the stored default is selected, so
    // the selection can find its item.
    thisapp::resetCryptoAlgs(m_cryptoAlgProvider, m_algListWidget);
    thisapp::setSelectedCryptoAlg(ui->comboBoxDefaultAlg, o.defaultAlgorithm);

    setCheck(ui->checkBoxIntergaretToContextMenu, o.intergateToContextMenu);
    setCheck(ui->checkBoxAddSendTo, o.addToSendMenu);
    setCheck(ui->checkBoxSetDefaultAlg, o.useDefaultAlgorithmAtStarting);
    // If the stored level matches no item, the combo keeps the item Qt made current when the first
    // one was added.
    selectItemByData(ui->comboBoxLogLevel, int(o.logLevel), [](QVariant const& v) { return v.toInt(); });
    setCheck(ui->checkBoxUseLogFile, o.useLogFile);
    // The log path comes from options_setAppLogFilePath, not from m_options, and is never read
    // back.
    ui->lineEditLogFile->setText(m_appLogFilePath);
    setCheck(ui->checkBoxUseSalt, o.useSalt);
    setCheck(ui->checkBoxRewrite, o.rewriteOutputFile);
    setCheck(ui->checkBoxShowAdvancedPasswordOptions, o.showAdvancedPasswordOptions);
    setCheck(ui->checkBoxShowPassword, o.showPassword);
    setCheck(ui->checkBoxShowConfirmDialog, o.showConfirmDialog);
    setCheck(ui->checkBoxRequireConfirmPassword, o.requireConfirmPassword);
    setCheck(ui->checkBoxUseOutputFileAutogenerator, o.useOutputFileAutogenerator);
    ui->lineEditDefaultOutputDir->setText(o.outputDirPath);
    setCheck(ui->checkBoxUseDefaultOutputDir, o.useDefaultOutputDir);
    setCheck(ui->checkBoxDeleteSourceFile, o.deleteSourceFileAfterEncryption);
    setCheck(ui->checkBoxConfirmDeleteSourceFile, o.confirmDeleteSourceFileAfterEncryption);
    // The confirm box can be used only while deletion is on.
    ui->checkBoxConfirmDeleteSourceFile->setEnabled(o.deleteSourceFileAfterEncryption);

    setCheck(ui->checkBoxAddExtForEnc, o.encFileNameAddExt);
    setCheck(ui->checkBoxAddSuffixForEnc, o.encFileNameAddSuffix);
    setCheck(ui->checkBoxAddPrefixForEnc, o.encFileNameAddPrefix);
    setCheck(ui->checkBoxAddDateForEnc, o.encFileNameAddDate);
    ui->lineEditAddExtForEnc->setText(o.encFileNameExt);
    ui->lineEditAddSuffixForEnc->setText(o.encFileNameSuffix);
    ui->lineEditAddPrefixForEnc->setText(o.encFileNamePrefix);
    setCheck(ui->checkBoxAddExtForDec, o.decFileNameAddExt);
    setCheck(ui->checkBoxAddSuffixForDec, o.decFileNameAddSuffix);
    setCheck(ui->checkBoxAddPrefixForDec, o.decFileNameAddPrefix);
    setCheck(ui->checkBoxAddDateForDec, o.decFileNameAddDate);
    ui->lineEditAddExtForDec->setText(o.decFileNameExt);
    ui->lineEditAddSuffixForDec->setText(o.decFileNameSuffix);
    ui->lineEditAddPrefixForDec->setText(o.decFileNamePrefix);

    // With fewer than two shortcut rows, no row is selected.
    if (ui->tableWidgetShortcutKeys->rowCount() >= 2)
        ui->tableWidgetShortcutKeys->selectRow(1);
    fillLanguages();
    fillProxyControls();
    showViewLogFileLink();
}

void COptionsDialog::showViewLogFileLink()
{
    // The link's target is "#", so a click gives nothing to open; it reaches
    // onUiViewLogFileClicked through linkActivated.
    m_ui->labelViewLogFile->setText(thisapp::urlText(tr("View log file"), QStringLiteral("#")));
}

void COptionsDialog::fillLanguages()
{
    QComboBox* combo = m_ui->comboBoxLanguage;
    // Clearing and adding the first item change the current index, which fires onUiLanguageChanged
    // during the fill.
    combo->clear();
    if (m_translationListProvider != nullptr) {
        int const count = m_translationListProvider->translationCount();
        for (int i = 0; i < count; ++i) {
            nimbral::i18n::internal::Translation<char> entry;
            if (!m_translationListProvider->translationAt(entry, i))
                continue;
            // Starts as the default locale; findLocale overwrites it only when it finds the
            // language and country.
            nimbral::i18n::internal::Locale<char> row = nimbral::i18n::internal::kDefaultLocale;
            if (!nimbral::i18n::internal::findLocale(row, entry.language, entry.country))
                continue;
            // The locale table's display name, untranslated, whatever the language in force.
            combo->addItem(QIcon(), QString::fromStdString(row.displayName),
                QVariant::fromValue<qulonglong>(static_cast<qulonglong>(row.lcid)));
        }
    }
    // If no item matches, the first language stays current. If the list is empty, nothing is
    // current, and updateMemberValues then stores the default id.
    selectItemByData(combo, static_cast<uint>(m_options.localeId), [](QVariant const& v) { return v.toUInt(); });
}

void COptionsDialog::fillProxyControls()
{
    NetProxy const& proxy = m_options.proxy;
    m_ui->lineEditProxyAddress->setText(QString::fromStdString(proxy.server));
    // A port of 0 shows as "0"; reading it back gives 0 again.
    m_ui->lineEditProxyPort->setText(QString::number(proxy.port, 10));
    m_ui->lineEditProxyLogin->setText(QString::fromStdString(proxy.login));
    m_ui->lineEditProxyPassword->setText(QString::fromStdString(proxy.password));

    QComboBox* combo = m_ui->comboBoxProxyConfigType;
    combo->clear();
    // Items are added with empty text and named afterwards, so nameProxyTypes alone decides their
    // wording.
    combo->addItem(QString(), QVariant(int(nimbral::web::NoProxy)));
    combo->addItem(QString(), QVariant(int(nimbral::web::ManualProxy)));
    nameProxyTypes();
    selectItemByData(combo, int(m_options.proxySelectType), [](QVariant const& v) { return v.toInt(); });
    updateProxyUiControls();
}

void COptionsDialog::nameProxyTypes()
{
    QComboBox* combo = m_ui->comboBoxProxyConfigType;
    // Items are found by their data, not by position, so each text follows its type wherever the
    // item sits.
    combo->setItemText(combo->findData(int(nimbral::web::NoProxy)), tr("No proxy"));
    combo->setItemText(combo->findData(int(nimbral::web::ManualProxy)), tr("Manual proxy configuration"));
}

void COptionsDialog::updateMemberValues()
{
    Ui_COptionsDialog* ui = m_ui;
    thisapp::SAppOptions& o = m_options;
    o.intergateToContextMenu = ui->checkBoxIntergaretToContextMenu->isChecked();
    o.addToSendMenu = ui->checkBoxAddSendTo->isChecked();

    // The default is stored first and replaced only by a current item whose id has a locale-table
    // row. An empty combo or an unknown id therefore stores kDefaultLocaleId.
    o.localeId = static_cast<unsigned long>(thisapp::kDefaultLocaleId);
    QComboBox* language = ui->comboBoxLanguage;
    if (language->count() > 0 && language->currentIndex() >= 0) {
        QVariant const data = language->currentData();
        if (data.isValid() && isLocaleId(data.toUInt()))
            o.localeId = data.toUInt();
    }

    o.defaultAlgorithm = thisapp::selectedCryptoAlg(ui->comboBoxDefaultAlg);
    o.useDefaultAlgorithmAtStarting = ui->checkBoxSetDefaultAlg->isChecked();

    // Off stays unless the current item's int names a level known to the logger.
    o.logLevel = nimbral::logger::Off;
    QComboBox* logLevel = ui->comboBoxLogLevel;
    if (logLevel->count() > 0 && logLevel->currentIndex() >= 0) {
        QVariant const data = logLevel->currentData();
        if (data.isValid() && nimbral::logger::findLogLevelName(data.toInt()) != nullptr)
            o.logLevel = static_cast<nimbral::logger::ELogLevel>(data.toInt());
    }

    o.useLogFile = ui->checkBoxUseLogFile->isChecked();
    o.useSalt = ui->checkBoxUseSalt->isChecked();
    o.rewriteOutputFile = ui->checkBoxRewrite->isChecked();
    o.showAdvancedPasswordOptions = ui->checkBoxShowAdvancedPasswordOptions->isChecked();
    o.showPassword = ui->checkBoxShowPassword->isChecked();
    o.showConfirmDialog = ui->checkBoxShowConfirmDialog->isChecked();
    o.requireConfirmPassword = ui->checkBoxRequireConfirmPassword->isChecked();
    o.useOutputFileAutogenerator = ui->checkBoxUseOutputFileAutogenerator->isChecked();
    // Text fields are trimmed before they are stored: " abc " becomes "abc".
    o.outputDirPath = ui->lineEditDefaultOutputDir->text().trimmed();
    o.useDefaultOutputDir = ui->checkBoxUseDefaultOutputDir->isChecked();
    o.deleteSourceFileAfterEncryption = ui->checkBoxDeleteSourceFile->isChecked();
    o.confirmDeleteSourceFileAfterEncryption = ui->checkBoxConfirmDeleteSourceFile->isChecked();

    o.encFileNameAddExt = ui->checkBoxAddExtForEnc->isChecked();
    o.encFileNameAddSuffix = ui->checkBoxAddSuffixForEnc->isChecked();
    o.encFileNameAddPrefix = ui->checkBoxAddPrefixForEnc->isChecked();
    o.encFileNameAddDate = ui->checkBoxAddDateForEnc->isChecked();
    o.encFileNameExt = ui->lineEditAddExtForEnc->text().trimmed();
    o.encFileNameSuffix = ui->lineEditAddSuffixForEnc->text().trimmed();
    o.encFileNamePrefix = ui->lineEditAddPrefixForEnc->text().trimmed();
    o.decFileNameAddExt = ui->checkBoxAddExtForDec->isChecked();
    o.decFileNameAddSuffix = ui->checkBoxAddSuffixForDec->isChecked();
    o.decFileNameAddPrefix = ui->checkBoxAddPrefixForDec->isChecked();
    o.decFileNameAddDate = ui->checkBoxAddDateForDec->isChecked();
    o.decFileNameExt = ui->lineEditAddExtForDec->text().trimmed();
    o.decFileNameSuffix = ui->lineEditAddSuffixForDec->text().trimmed();
    o.decFileNamePrefix = ui->lineEditAddPrefixForDec->text().trimmed();

    // The proxy type and the fields are read last, through the same helpers the check uses.
    currentUiProxySelectType(o.proxySelectType);
    currentUiProxySettings(o.proxy);
}

void COptionsDialog::updateMemberValues(thisapp::SAppOptions& options)
{
    updateMemberValues();
    // Only the font fields survive from the caller's record. For example, a record holding size 10
    // keeps 10 even though m_options holds the 8 set in the constructor.
    QString const fontName = options.appFontName;
    int const fontSize = options.appFontSize;
    options = m_options;
    options.appFontName = fontName;
    options.appFontSize = fontSize;
}

bool COptionsDialog::item2language(unsigned long& lcid, int index) const
{
    QComboBox* combo = m_ui->comboBoxLanguage;
    // An index of -1 (no current item) fails here, and lcid is then left untouched.
    if (index < 0 || index >= combo->count())
        return false;
    QVariant const data = combo->itemData(index);
    if (!data.isValid() || !isLocaleId(data.toUInt()))
        return false;
    lcid = data.toUInt();
    return true;
}

void COptionsDialog::onUiApply()
{
    if (m_optionsChangedCallback == nullptr)
        return;
    // A default-built record, so the font fields handed to the callback are the record's defaults,
    // not the dialog's.
    thisapp::SAppOptions options;
    updateMemberValues(options);
    // m_options now holds the applied values, and Cancel later restates them as the language in
    // force.
    m_optionsChangedCallback->onAppOptionsChanged(options);
    // Apply may have switched the language: the form's texts follow it, and the about page shows the program's own
    // texts again instead of the form's. The combo items and the shortcut rows keep the texts they were filled with.
    m_ui->retranslateUi(this);
    printAbout();
}

void COptionsDialog::onUiOk()
{
    // OK fills only the members; the opener reads them through the getters after exec, and the
    // options callback is not called.
    updateMemberValues();
    accept();
}

void COptionsDialog::onUiCancel()
{
    // Restates the language in force (the one handed in or last applied), so a language only chosen in the combo
    // never outlives the dialog.
    unsigned long chosen = 0;
    // Nothing is restated when the combo already shows the language in force or has no valid item.
    // If the user picked another language without applying, the callback gets the ISO codes of
    // m_options.localeId again.
    if (item2language(chosen, m_ui->comboBoxLanguage->currentIndex()) && chosen != m_options.localeId
        && m_localeCallback != nullptr) {
        // An id without a locale-table row restates nothing.
        if (auto const* row = localeById(m_options.localeId))
            m_localeCallback->onLocaleChanged(row->isoLanguage, row->isoCountry, 0);
    }
    // close() raises the close event, which stops the jobs.
    close();
}

bool COptionsDialog::isClosing() const
{
    // Read through the locker, so the worker threads can ask for it while the GUI thread sets it.
    return m_closing.get();
}

void COptionsDialog::stopJobs()
{
    // Raised before the stop and the waits, so anything reading isClosing from then on sees the
    // dialog going.
    m_closing.set(true);
    // A second stopJobs (a close event followed by the destructor) calls stop again on a check
    // that already refuses work.
    m_networkCheck->stop();
    // A check that does not end soon after its stop is left to end by itself, so closing never hangs the window.
    m_detachedNetworkCheck.giveUp();
    // These waits block the GUI thread, so queued notices from the jobs are not handled while they
    // last.
    m_systemProxyThread.wait();
    m_checkNetworkThread->wait();
}

void COptionsDialog::closeEvent(QCloseEvent* /*event*/)
{
    // The event keeps its default acceptance, so the window closes once the jobs have stopped.
    stopJobs();
}
