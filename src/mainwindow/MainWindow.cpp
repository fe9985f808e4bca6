/*
 * Builds and runs the main window: the constructor reads the logging settings, fills the list of
 * offered algorithms, creates the child frames, wires every action and field to its handler, and
 * hands the window itself to the job thread as its runnable. The algorithm list, the stop flag and
 * the job record are shared with that thread and are reached only under their own locks. The first
 * show picks the default algorithm and defers the command line until the window is first exposed.
 * The destructor asks a running job to stop and waits for the thread before it frees the UI and
 * wipes the job's secrets.
 */
#include "mainwindow/MainWindow.h"

#include "crypto/Names.h"
#include "logger/LogAppenderUtf8File.h"
#include "logger/LogSender.h"
#include "mainwindow/FirstExposure.h"
#include "mainwindow/JobSecrets.h"
#include "mainwindow/MainWindowLog.h"
#include "mainwindow/MsgDispatcher.h"
#include "mainwindow/TypeAhead.h"
#include "options/AppSettings.h"
#include "tables/OfferedAlgs.h"
#include "tables/ProductTable.h"
#include "tables/SettingsKeys.h"
#include "thisapp/FileHelpers.h"
#include "widgets/MenuMnemonics.h"
#include "widgets/ProgressBarFrame.h"
#include "widgets/SelectAlgFrame.h"

#include "ui_MainWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QKeyEvent>
#include <QTextEdit>
#include <QTimer>
#include <QtMath>

#include <mutex>

namespace {

using nimbral::logger::ELogLevel;
using thisapp::internal::logMainWindow;

// The identifier under which the UTF-8 file appender is registered with the log sender;
// addFileLogAppender looks it up so a second call re-enables the existing appender instead of
// adding another.
constexpr unsigned long long kFileAppenderId = 1;
// How long the output field rests before the files beside the output it names are looked at: longer than the gap
// between two keys typed at a person's pace.
constexpr int kSideFilesPauseMs = 300;

// The most lines a details view shows: an input's size, owner, three dates and permissions; an output's size (or
// processed bytes), owner, creation date and permissions.
constexpr int kInputDetailsLines = 6;
constexpr int kOutputDetailsLines = 4;

// The view has no scroll bars, so it is kept tall enough for all its lines in its own font, descenders included.
void fitDetailsHeight(QTextEdit* details, int lines)
{
    details->ensurePolished(); // the style sheet's frame counts
    // A font with a negative leading spaces its lines closer than the text layout does.
    QFontMetrics const metrics = details->fontMetrics();
    int const lineHeight = qMax(metrics.height(), metrics.lineSpacing());
    int const documentMargins = 2 * qCeil(details->document()->documentMargin());
    // For example, with a line height of 16, a document margin of 4 and a frame width of 1, the
    // input view gets 6 × 16 + 8 + 2 = 106 pixels.
    details->setMinimumHeight(lines * lineHeight + documentMargins + 2 * details->frameWidth());
}

// A minimum height set on a frame takes the place of what its layout needs, so the frame is raised to that.
void keepContentHeight(QWidget* frame)
{
    frame->ensurePolished();
    // For example, a frame whose layout needs 140 pixels but was given a minimum of 120 is raised
    // to 140; one given 160 stays at 160.
    frame->setMinimumHeight(qMax(frame->minimumHeight(), frame->layout()->totalMinimumSize().height()));
}

// The maker's domain; the settings and log folders are named from the same constant.
void setApplicationIdentity(QString const& name, QString const& version)
{
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(nimbral::kMakerDomain));
    QCoreApplication::setOrganizationName(QString::fromLatin1(nimbral::kMakerDomain));
    QCoreApplication::setApplicationName(name);
    // A null version leaves the application version as it was.
    if (!version.isNull())
        QCoreApplication::setApplicationVersion(version);
}

int validLogLevel(int level)
{
    // A stored level outside the range from Off to Trace, such as a negative number, turns logging
    // off rather than reaching the log sender.
    return (level >= ELogLevel::Off && level <= ELogLevel::Trace) ? level : ELogLevel::Off;
}

} // namespace

CMainWindow::CMainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_ui(new Ui_CMainWindow)
{
    // Cleared under its lock before the thread is set up, so a job's first isStopRequested reads
    // false.
    setStopRequested(false);
    QApplication::setFont(QApplication::font());
    // Identity is set before setUpLogger reads the settings.
    setApplicationIdentity(productName(), productVersionText());
    setUpLogger();

    // Every offered algorithm starts enabled; the select frame reads this list through
    // cryptoAlgCount and cryptoAlgAt under the same lock.
    m_cryptoAlgs.with([](std::vector<thisapp::SCryptoAlg>& algs) {
        algs.clear();
        for (auto const& alg : thisapp::kOfferedCryptoAlgs)
            algs.push_back(thisapp::SCryptoAlg{alg, true});
    });

    m_selectAlgFrame = new CSelectAlgFrame(this);
    m_progressBarFrame = new CProgressBarFrame(this);
    m_msgDispatcher = new CMsgDispatcher(this);
    m_typeAhead = new CTypeAhead(this);
    // The provider must be set before resetCryptoAlgs, which reads the list through it.
    m_selectAlgFrame->setCryptoAlgProvider(this);

    m_thread.setId(kJobThreadId);
    // The thread runs this window's own job code, so the window must outlive it; the destructor
    // waits for it.
    m_thread.setRunnable(this);

    // setupUi builds every m_ui widget, so no line above may touch them.
    m_ui->setupUi(this);
    thisapp::addMenuMnemonics(m_ui->menuBar);
    m_selectAlgFrame->resetCryptoAlgs();
    m_progressBarFrame->setVisible(false);

    // The ids tell apart which frame or field a dropped file landed on when the drop reaches this
    // window.
    m_ui->frameInputFile->setId(1);
    m_ui->frameOutputFile->setId(2);
    m_ui->lineEditInput->setId(100);
    m_ui->lineEditOutput->setId(101);
    m_ui->frameInputFile->setFilesDragDropEvent(this);
    m_ui->frameOutputFile->setFilesDragDropEvent(this);
    m_ui->lineEditInput->setFilesDragDropEvent(this);
    m_ui->lineEditOutput->setFilesDragDropEvent(this);

    m_ui->statusBar->addWidget(m_progressBarFrame, 1);
    // Places the algorithm selector in the tool bar just before the stop button.
    m_ui->toolBar->insertWidget(m_ui->actionEncryption_Stop, m_selectAlgFrame);

    m_shellHelper.init();
    setUpFonts();
    connectUi();
    loadNetProxySettings();
}

CMainWindow::~CMainWindow()
{
    setStopRequested(true);
    // Asks a running job to stop before the wait below, so the wait does not last for a whole job.
    onUiStopItem();
    // Nothing below may go while the worker can still touch it; wait() returns at once when it never ran.
    m_thread.wait();
    delete m_ui;
    m_ui = nullptr;
    delete m_msgDispatcher;
    m_msgDispatcher = nullptr;
    // Runs after the wait, so the worker can no longer write a password, key or IV back into the
    // record once it is wiped.
    m_encryptData.with([](thisapp::SEncryptData& job) { thisapp::internal::wipeJobSecrets(job); });
}

void CMainWindow::setUpLogger()
{
    CAppSettings settings;
    // With nothing stored the level is 0, which validLogLevel passes on unchanged when it lies in
    // range.
    int const level = validLogLevel(settings.value(thisapp::kKeyLogLevel, QVariant(int(0))).toInt());
    nimbral::logger::internal::LogSender<char>::instance()->setLevel(level);
    // The file appender is off unless the settings turn it on.
    addFileLogAppender(settings.value(thisapp::kKeyUseLogFile, QVariant(false)).toBool());
}

void CMainWindow::setUpFonts()
{
    QFont const appFont = QApplication::font();
    m_ui->menuBar->setFont(appFont);
    m_ui->toolBar->setFont(appFont);
    m_ui->lineEditInput->setFont(appFont);
    m_ui->lineEditOutput->setFont(appFont);

    QFont caption = appFont;
    // pointSize() is -1 for a font sized in pixels, so only a point-sized font is enlarged for the
    // captions.
    if (caption.pointSize() > 0)
        caption.setPointSize(caption.pointSize() + 1);
    caption.setWeight(75);
    m_ui->labelInputFileCaption->setFont(caption);
    m_ui->labelOutputFileCaption->setFont(caption);

    QFont details = appFont;
    details.setItalic(true);
    m_ui->textEditInputFileDetails->setFont(details);
    m_ui->textEditOutputFileDetails->setFont(details);
    // Run after the italic fonts are set, since the heights come from each view's own font
    // metrics.
    fitDetailsHeight(m_ui->textEditInputFileDetails, kInputDetailsLines);
    fitDetailsHeight(m_ui->textEditOutputFileDetails, kOutputDetailsLines);
    // Run after the views are sized, so the frames' layouts already count the views' new minimum
    // heights.
    keepContentHeight(m_ui->frameInputFile);
    keepContentHeight(m_ui->frameOutputFile);
}

void CMainWindow::connectUi()
{
    Ui_CMainWindow& ui = *m_ui;
    connect(ui.actionEncryption_Encrypt, &QAction::triggered, this, &CMainWindow::onUiEncryptItem);
    connect(ui.actionEncryption_Decrypt, &QAction::triggered, this, &CMainWindow::onUiDecryptItem);
    connect(ui.actionEncryption_Stop, &QAction::triggered, this, &CMainWindow::onUiStopItem);
    connect(ui.actionEncryption_SetAlgorithm, &QAction::triggered, this, &CMainWindow::onUiSetAlgorithm);
    connect(ui.actionFile_AddFile, &QAction::triggered, this, &CMainWindow::onUiSetInputFile);
    connect(ui.actionFile_DefineOutput, &QAction::triggered, this, &CMainWindow::onUiSetOutputFile);
    connect(ui.actionFile_ClearEnteredData, &QAction::triggered, this, &CMainWindow::onUiClearEnteredData);
    connect(ui.actionFile_SwapFiles, &QAction::triggered, this, &CMainWindow::onUiSwapInputOutputFiles);
    connect(ui.actionFile_InputDir, &QAction::triggered, this, &CMainWindow::onUiOpenInputDir);
    connect(ui.actionFile_OutputDir, &QAction::triggered, this, &CMainWindow::onUiOpenOutputDir);
    connect(ui.actionFile_Exit, &QAction::triggered, this, &CMainWindow::onUiExit);
    connect(ui.actionTools_Algorithms, &QAction::triggered, this, &CMainWindow::onUiShowAlgorithmsInfo);
    connect(ui.actionTools_KeyboardShortcuts, &QAction::triggered, this, &CMainWindow::onUiShowKeyboardShortcuts);
    connect(ui.actionTools_Options, &QAction::triggered, this, &CMainWindow::onUiShowOptions);
    connect(ui.actionTools_ShowHideToolbar, &QAction::triggered, this, &CMainWindow::onUiShowHideToolbar);
    connect(ui.actionHelp_HomePage, &QAction::triggered, this, &CMainWindow::onUiHomePage);
    connect(ui.actionHelp_SupportEmail, &QAction::triggered, this, &CMainWindow::onUiSupportEmail);
    connect(ui.actionHelp_Donate, &QAction::triggered, this, &CMainWindow::onUiDonate);
    connect(ui.actionHelp_About, &QAction::triggered, this, &CMainWindow::onUiAbout);
    connect(ui.lineEditInput, &QLineEdit::textChanged, this, &CMainWindow::onUiInputFileNameChanged);
    connect(ui.lineEditOutput, &QLineEdit::textChanged, this, &CMainWindow::onUiOutputFileNameChanged);
    m_sideFilesTimer = new QTimer(this);
    // Single shot: each restart pushes the timeout back, so tellSideFilesOfOutput runs once,
    // kSideFilesPauseMs after the last restart.
    m_sideFilesTimer->setSingleShot(true);
    m_sideFilesTimer->setInterval(kSideFilesPauseMs);
    connect(m_sideFilesTimer, &QTimer::timeout, this, &CMainWindow::tellSideFilesOfOutput);
    connect(ui.buttonDefineInputFile, &QPushButton::clicked, this, &CMainWindow::onUiSetInputFile);
    connect(ui.buttonDefineOutputFile, &QPushButton::clicked, this, &CMainWindow::onUiSetOutputFile);
    connect(ui.buttonGotoInputDir, &QPushButton::clicked, this, &CMainWindow::onUiOpenInputDir);
    connect(ui.buttonGotoOutputDir, &QPushButton::clicked, this, &CMainWindow::onUiOpenOutputDir);
    // A job's start, finish and progress reach the window through the dispatcher's signals.
    connect(m_msgDispatcher, &CMsgDispatcher::notifyEncryptStarted, this, &CMainWindow::onUiEncryptStarted);
    connect(m_msgDispatcher, &CMsgDispatcher::notifyEncryptFinished, this, &CMainWindow::onUiEncryptFinished);
    connect(m_msgDispatcher, &CMsgDispatcher::notifyEncryptProgress, this, &CMainWindow::onUiEncryptProgressChanged);
}

void CMainWindow::addFileLogAppender(bool use)
{
    auto& appenders = nimbral::logger::internal::LogSender<char>::instance()->appenders();
    if (!use) {
        // Turning file logging off removes every appender of the log sender, not only the file
        // one.
        appenders.clear();
        return;
    }
    // The log file's folder is created before an appender opens the file in it.
    thisapp::createDirForFile(logFilePath());
    bool enabled = false;
    // An appender already registered is reused and only re-enabled when it was disabled.
    if (appenders.find(kFileAppenderId, enabled)) {
        if (!enabled)
            appenders.setEnabled(kFileAppenderId, true);
        return;
    }
    auto* appender = new nimbral::logger::LogAppenderUtf8File(kFileAppenderId, logFilePath().toStdString());
    nimbral::gen::Result r = appender->start();
    // A set result means the appender failed; it was never handed to the sender, so it is deleted
    // here.
    if (r.isSet()) {
        logMainWindow(ELogLevel::Error, "Failed to start file logger. Error: " + nimbral::gen::toString(r));
        delete appender;
        return;
    }
    r = appenders.add(appender);
    if (r.isSet()) {
        // A refused appender stays the caller's.
        delete appender;
        logMainWindow(ELogLevel::Error, "Failed to add file logger. Error: " + nimbral::gen::toString(r));
        return;
    }
    logMainWindow(ELogLevel::Trace, "File logger was started.");
}

std::uint64_t CMainWindow::productId() const
{
    return thisapp::kProductInfo.id;
}

std::uint64_t CMainWindow::parentProductId() const
{
    return thisapp::kProductInfo.parentId;
}

void CMainWindow::productVersion(
    std::uint64_t& major, std::uint64_t& minor, std::uint64_t& patch, std::uint64_t& build) const
{
    // The four parts come from compile-time version macros.
    major = QV_VERSION_MAJOR;
    minor = QV_VERSION_MINOR;
    patch = QV_VERSION_PATCH;
    build = QV_VERSION_BUILD;
}

void CMainWindow::showEvent(QShowEvent*)
{
    // take() is true only the first time, so a later show, for example after the window was
    // hidden, repeats none of this.
    if (!m_firstShow.take())
        return;
    logMainWindow(ELogLevel::Debug, "Start ...");
    setWindowTitle(appTitle());
    m_selectAlgFrame->setSelectedCryptoAlg(offeredDefaultAlgorithm());
    integrateProgramToShellContextMenu();
    addProgramIntoSendToMenu();
    // Once the window is where the window manager put it: a job started from the command line opens its password
    // dialog centred over it.
    CFirstExposure::run(windowHandle(), this, [this] {
        processCmdLine(m_cmdLine);
        // The arguments are dropped once processed, so they cannot start a second job.
        m_cmdLine.clear();
    });
}

void CMainWindow::closeEvent(QCloseEvent*)
{
    // The close event is left accepted, so the window closes.
    logMainWindow(ELogLevel::Debug, "Finish ...");
}

void CMainWindow::enterEvent(QEvent*) { }

void CMainWindow::leaveEvent(QEvent*) { }

void CMainWindow::resizeEvent(QResizeEvent*) { }

void CMainWindow::onUiExit()
{
    close();
}

void CMainWindow::setCmdLine(QStringList const& args)
{
    m_cmdLine = args;
}

int CMainWindow::cryptoAlgCount() const
{
    return m_cryptoAlgs.with([](std::vector<thisapp::SCryptoAlg> const& algs) { return int(algs.size()); });
}

bool CMainWindow::cryptoAlgAt(SAlg& alg, bool& enabled, int index) const
{
    return m_cryptoAlgs.with([&](std::vector<thisapp::SCryptoAlg> const& algs) {
        // An index out of range returns false and leaves alg and enabled untouched.
        if (index < 0 || index >= int(algs.size()))
            return false;
        alg = algs[std::size_t(index)].alg;
        enabled = algs[std::size_t(index)].enabled;
        return true;
    });
}

std::string CMainWindow::cryptoAlgName(SAlg alg) const
{
    return nimbral::crypto::symAlgName(alg.alg);
}

bool CMainWindow::isEnabledCryptoAlg(SAlg const& alg) const
{
    return m_cryptoAlgs.with([&alg](std::vector<thisapp::SCryptoAlg> const& algs) {
        for (auto const& entry : algs) {
            if (entry.alg == alg)
                return entry.enabled;
        }
        // An algorithm not in the list counts as disabled.
        return false;
    });
}

void CMainWindow::keyPressEvent(QKeyEvent* event)
{
    Qt::KeyboardModifiers const modifiers = event->modifiers();
    // Any key pressed with Alt held is left alone here.
    if (modifiers & Qt::AltModifier)
        return;
    // Only Control is tested, so Shift+F5 still starts encryption, while Ctrl+F8 clears the data
    // and F8 alone stops a job.
    QAction* action = keyAction(event->key(), (modifiers & Qt::ControlModifier) != 0);
    // Through the action, so a key does nothing while its action is disabled (during a job).
    if (action != nullptr && action->isEnabled())
        action->trigger();
}

QAction* CMainWindow::keyAction(int key, bool control) const
{
    struct SKeyAction
    {
        int key;
        bool control;
        QAction* action;
    };
    Ui_CMainWindow const& ui = *m_ui;
    SKeyAction const keys[] = {
        {Qt::Key_F8, true, ui.actionFile_ClearEnteredData},
        {Qt::Key_F9, true, ui.actionFile_InputDir},
        {Qt::Key_F10, true, ui.actionFile_OutputDir},
        {Qt::Key_N, true, ui.actionFile_AddFile},
        {Qt::Key_O, true, ui.actionFile_AddFile},
        {Qt::Key_F5, false, ui.actionEncryption_Encrypt},
        {Qt::Key_F6, false, ui.actionEncryption_Decrypt},
        {Qt::Key_F8, false, ui.actionEncryption_Stop},
    };
    // First match wins; Ctrl+N and Ctrl+O both lead to the add file action.
    for (SKeyAction const& entry : keys) {
        if (entry.key == key && entry.control == control)
            return entry.action;
    }
    return nullptr;
}

void CMainWindow::keyReleaseEvent(QKeyEvent*) { }

bool CMainWindow::isStopRequested()
{
    // The same lock guards writes from setStopRequested, so the worker and the window read the
    // flag consistently.
    std::lock_guard<nimbral::sync::Locker> guard(m_stopLock);
    return m_stopRequested;
}

void CMainWindow::setStopRequested(bool requested)
{
    std::lock_guard<nimbral::sync::Locker> guard(m_stopLock);
    m_stopRequested = requested;
}

thisapp::SEncryptData CMainWindow::jobCopy() const
{
    // Returned by value, so the caller holds its own record, secrets included, apart from the
    // window's.
    return m_encryptData.get();
}
