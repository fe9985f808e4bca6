// The path fields, file details, the output name proposal, the command line and the menu actions without dialogs.
#include "mainwindow/MainWindow.h"

#include "crypto/SymAlgCatalogue.h"
#include "dialogs/AboutInfo.h"
#include "dialogs/LinkOpener.h"
#include "file/PathUtils.h"
#include "file/StringUtils.h"
#include "mainwindow/CmdLine.h"
#include "mainwindow/MainWindowLog.h"
#include "options/AppSettings.h"
#include "tables/Colors.h"
#include "tables/OfferedAlgs.h"
#include "tables/SettingsKeys.h"
#include "thisapp/FileDetails.h"
#include "thisapp/FileHelpers.h"
#include "thisapp/FilePathFix.h"
#include "thisapp/OutputFileName.h"
#include "widgets/FileDialogs.h"
#include "widgets/ProgressBarFrame.h"
#include "widgets/SelectAlgFrame.h"

#include "ui_MainWindow.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <mutex>

namespace {

using nimbral::crypto::ECryptoLib;
using nimbral::logger::ELogLevel;

// Accepts only the six library enumerators listed below; any other stored number, including None
// or a value from a damaged settings file, gives false.
bool isKnownLibrary(int lib)
{
    switch (static_cast<ECryptoLib>(lib)) {
    case ECryptoLib::CryptoPP:
    case ECryptoLib::Botan:
    case ECryptoLib::OpenSSL:
    case ECryptoLib::MsCryptoApi:
    case ECryptoLib::Nimbral:
    case ECryptoLib::Skein:
        return true;
    default:
        return false;
    }
}

// Zero is refused first. Any other id counts as known only when its catalogue lookup lands inside
// the table, so an index at or past kSymAlgCount means not found.
bool isKnownAlgorithm(int alg)
{
    return alg != 0
        && nimbral::crypto::findSymAlgIndex(static_cast<nimbral::crypto::ESymAlg>(alg)) < nimbral::crypto::kSymAlgCount;
}

// "*": on this platform many files have no dot in their names, and "*.*" would hide them.
QString allFilesFilter()
{
    return CMainWindow::tr("All files") + QStringLiteral(" (*)");
}

} // namespace

// Writes nothing into alg unless every check passes, and then writes both fields together. It
// gives false when the start-up default is switched off, when either stored value is invalid, or
// when either number is unknown. A non-numeric text reads as 0 through toInt and is refused as an
// algorithm.
bool CMainWindow::getDefaultCryptoAlgorithm(SAlg& alg) const
{
    CAppSettings settings;
    QVariant const use = settings.value(thisapp::kKeyUseDefaultAlgorithmAtStarting, QVariant(true));
    if (!use.isValid() || !use.toBool())
        return false;
    QVariant const lib
        = settings.value(thisapp::kKeyDefaultCryptoLibrary, QVariant(int(thisapp::kDefaultCryptoAlg.lib)));
    QVariant const id
        = settings.value(thisapp::kKeyDefaultCryptoAlgorithm, QVariant(int(thisapp::kDefaultCryptoAlg.alg)));
    if (!lib.isValid() || !id.isValid())
        return false;
    if (!isKnownLibrary(lib.toInt()) || !isKnownAlgorithm(id.toInt()))
        return false;
    alg.lib = static_cast<ECryptoLib>(lib.toInt());
    alg.alg = static_cast<nimbral::crypto::ESymAlg>(id.toInt());
    return true;
}

// The entry is always removed first, so turning the option off takes it away and turning it on
// rebuilds it from scratch.
void CMainWindow::integrateProgramToShellContextMenu()
{
    CAppSettings settings;
    bool const integrate = settings.value(thisapp::kKeyIntegrateToShellContextMenu, QVariant(true)).toBool();
    m_shellHelper.removeShellContextMenu();
    if (integrate)
        m_shellHelper.createShellContextMenu();
}

// Same pattern as the shell menu: the link is always removed, then recreated only when the option
// is on.
void CMainWindow::addProgramIntoSendToMenu()
{
    CAppSettings settings;
    bool const add = settings.value(thisapp::kKeyAddToSendMenu, QVariant(true)).toBool();
    m_shellHelper.removeAppLink();
    if (add)
        m_shellHelper.createAppLink();
}

// Order matters here. The input comes first because it may propose an output name. An explicit
// output comes next so that it overrides that proposal. The algorithm follows, and the start comes
// last so the job reads the fields as set here.
void CMainWindow::processCmdLine(QStringList const& args)
{
    if (args.isEmpty())
        return;
    if (thisapp::internal::isMainWindowLogEnabled(ELogLevel::Information)) {
        QStringList quoted;
        for (QString const& arg : args)
            quoted << "\"" + arg + "\"";
        thisapp::internal::logMainWindow(
            ELogLevel::Information, "Try to process command line: " + quoted.join(' ').toStdString());
    }
    thisapp::SCmdLine const cmd = thisapp::parseCmdLine(args);

    // The path is repaired before it reaches the field. The message and caption are reset, and a
    // name is proposed, only when the field no longer names the last job's input.
    if (!cmd.inputPath.isEmpty()) {
        QString input = cmd.inputPath;
        nimbral::qfile::fixFilePath(input);
        m_ui->lineEditInput->setText(input);
        printInputFileDetails();
        if (isInputFileWasChanged()) {
            clearMessage(false);
            printOutputFileHeader();
            tryGenerateAndSetOutputFilePath(input);
        }
    }
    if (!cmd.outputPath.isEmpty())
        m_ui->lineEditOutput->setText(cmd.outputPath);
    // The search stops at the first offered entry with this algorithm. If that entry is disabled,
    // the current selection stays as it is.
    if (cmd.alg != nimbral::crypto::ESymAlg::None) {
        for (auto const& offered : thisapp::kOfferedCryptoAlgs) {
            if (offered.alg != cmd.alg)
                continue;
            if (isEnabledCryptoAlg(offered))
                m_selectAlgFrame->setSelectedCryptoAlg(offered);
            break;
        }
    }
    if (cmd.start) {
        if (cmd.encrypt)
            onUiEncryptItem();
        else
            onUiDecryptItem();
    }
}

// Proposes an output path from the input name and the naming settings, and fills the output field
// with its absolute form. It does nothing for an empty input or when autogeneration is off.
void CMainWindow::tryGenerateAndSetOutputFilePath(QString const& inputPath)
{
    if (inputPath.isEmpty())
        return;
    CAppSettings settings;
    if (!settings.value(thisapp::kKeyUseOutputFileAutogenerator, QVariant(true)).toBool())
        return;
    QString const outputDir
        = settings.value(thisapp::kKeyOutputDirPath, QVariant(thisapp::kDefaultOutputDirPath)).toString();
    bool const useOutputDir = settings.value(thisapp::kKeyUseDefaultOutputDir, QVariant(false)).toBool();
    auto readBool = [&settings](QString const& key, bool def) { return settings.value(key, QVariant(def)).toBool(); };
    auto readText
        = [&settings](QString const& key, QString const& def) { return settings.value(key, QVariant(def)).toString(); };
    QString const encExt = readText(thisapp::kKeyEncFileNameExt, thisapp::kDefaultEncFileNameExt);
    QString const decExt = readText(thisapp::kKeyDecFileNameExt, thisapp::kDefaultDecFileNameExt);

    QFileInfo const info(inputPath);
    QString name = info.fileName();
    QString const inExt = info.suffix();
    // Naming runs in the decrypt direction only when the input's suffix equals the encrypted
    // extension, ignoring case, and neither is empty. For example, with extension "enc", the input
    // "data.enc" is named for decryption.
    bool const decryptNaming = !encExt.isEmpty() && !inExt.isEmpty() && encExt.compare(inExt, Qt::CaseInsensitive) == 0;
    // The group picks which per-direction keys are read, e.g. "DecFileNamePrefix" or
    // "EncFileNamePrefix".
    QString const group = decryptNaming ? QStringLiteral("Dec") : QStringLiteral("Enc");
    bool const addSuffix = readBool(group + "FileNameAddSuffix", false);
    bool const addPrefix = readBool(group + "FileNameAddPrefix", false);
    bool const addDate = readBool(group + "FileNameAddDate", false);
    QString const suffix = readText(group + "FileNameSuffix", QString());
    QString const prefix = readText(group + "FileNamePrefix", QString());
    bool const encAddExt = readBool(thisapp::kKeyEncFileNameAddExt, true);
    readBool(thisapp::kKeyDecFileNameAddExt, true);

    QString ext;
    if (decryptNaming) {
        // The last suffix is replaced: with decrypted extension "dec", "a.b.enc" becomes
        // "a.b.dec".
        name = info.completeBaseName() + "." + decExt;
    } else if (inExt.compare(encExt, Qt::CaseInsensitive) == 0) {
        // Both empty: nothing to append.
    } else if (inExt.compare(decExt, Qt::CaseInsensitive) == 0) {
        // An input that already carries the decrypted extension gets the encrypted one instead.
        // With extensions "dec" and "enc", "notes.dec" becomes "notes.enc".
        name = info.completeBaseName() + "." + encExt;
    } else if (encAddExt) {
        // In any other case the name is kept whole and the extension goes to the generator, so
        // "report.txt" with "enc" keeps its ".txt". When appending is switched off, ext stays
        // empty.
        ext = encExt;
    }

    // The input's own folder is the default. The configured folder is used only when it is
    // switched on, is not empty, and exists after the attempt to create it.
    QString folder = info.absolutePath();
    if (useOutputDir && !outputDir.isEmpty()) {
        thisapp::createDir(outputDir);
        if (thisapp::existsDir(outputDir))
            folder = outputDir;
    }

    // Names longer than 128 UTF-16 units get no prefix, suffix or date; only the extension is
    // added.
    bool const shortName = name.size() <= 128;
    std::string const nameUtf8 = name.toStdString();
    std::string const prefixUtf8 = (shortName && addPrefix) ? prefix.toStdString() : std::string();
    std::string const suffixUtf8 = (shortName && addSuffix) ? suffix.toStdString() : std::string();
    std::string result;
    if (shortName && addDate) {
        // The date is today's local date at the moment the name is proposed.
        QDate const today = QDateTime::currentDateTime().date();
        result = thisapp::generateOutputFilePathWithDate(nameUtf8, prefixUtf8, suffixUtf8, ext.toStdString(),
            std::uint16_t(today.year()), std::uint16_t(today.month()), std::uint16_t(today.day()));
    } else {
        result = thisapp::generateOutputFilePath(nameUtf8, prefixUtf8, suffixUtf8, ext.toStdString());
    }
    std::string base = folder.toStdString();
    QString const path = QString::fromStdString(nimbral::path::join(base, result));
    // An empty joined path leaves the field as it was.
    if (!path.isEmpty())
        m_ui->lineEditOutput->setText(QFileInfo(path).absoluteFilePath());
}

void CMainWindow::clearMessage(bool force)
{
    // While the worker thread runs, only a forced clear hides the progress line. Field edits pass
    // false so they cannot wipe a running job's progress.
    if (m_thread.isRunning() && !force)
        return;
    m_progressBarFrame->setVisible(false);
    m_progressBarFrame->showProgressBar(false);
    m_progressBarFrame->printInformationMessage(QString());
}

void CMainWindow::printInputFileDetails()
{
    // A blank or missing path shows empty details rather than an error.
    QString const path = m_ui->lineEditInput->text().trimmed();
    if (path.isEmpty()) {
        m_ui->textEditInputFileDetails->setPlainText(QString());
        return;
    }
    m_ui->textEditInputFileDetails->setTextColor(thisapp::colorInfoText);
    m_ui->textEditInputFileDetails->setPlainText(QFileInfo::exists(path) ? thisapp::inputFileDetails(path) : QString());
}

void CMainWindow::printOutputFileDetails()
{
    QString const path = m_ui->lineEditOutput->text().trimmed();
    m_ui->textEditOutputFileDetails->setTextColor(thisapp::colorInfoText);
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        m_ui->textEditOutputFileDetails->setPlainText(QString());
        return;
    }
    // The size shown is paired with the bytes the current job record reports as processed.
    thisapp::SEncryptData const job = jobCopy();
    m_ui->textEditOutputFileDetails->setPlainText(thisapp::outputFileDetails(path, (long long)job.processedBytes));
}

void CMainWindow::printOutputFileHeader()
{
    // The caption is left untouched while a stop is pending.
    if (isStopRequested())
        return;
    thisapp::SEncryptData const job = jobCopy();
    // The caption speaks of the output, so the output field must name the job's output file: by its exact name or
    // another name of it, as the job's own same-file test judges (a name that differs only in letter case is another
    // file here). The input field only has to name the job's input as typed, letter case aside.
    bool const named = job.result.isOk() && !job.stopped && !job.inputPath.empty() && !job.outputPath.empty()
        && nimbral::str::equalsNoCase(m_ui->lineEditInput->text().trimmed().toStdString(), job.inputPath)
        && thisapp::namesOneFile(m_ui->lineEditOutput->text().trimmed().toStdString(), job.outputPath)
        && job.alg.lib != ECryptoLib::None && job.alg.alg != nimbral::crypto::ESymAlg::None;
    m_ui->labelOutputFileCaption->setText(
        named ? tr("Output file (%1)").arg(QString::fromStdString(cryptoAlgName(job.alg))) : tr("Output file"));
}

bool CMainWindow::isInputFileWasChanged() const
{
    thisapp::SEncryptData const job = jobCopy();
    // An empty job input always counts as changed. Otherwise the comparison is exact, including
    // letter case, against the trimmed field.
    return job.inputPath.empty() || QString::fromStdString(job.inputPath) != m_ui->lineEditInput->text().trimmed();
}

bool CMainWindow::isOutputFileWasChanged() const
{
    thisapp::SEncryptData const job = jobCopy();
    // Same rule as the input check, applied to the output field.
    return job.outputPath.empty() || QString::fromStdString(job.outputPath) != m_ui->lineEditOutput->text().trimmed();
}

QString CMainWindow::askOpenFileName(QString const& title)
{
    return thisapp::chooseFileToOpen(this, title, allFilesFilter());
}

QString CMainWindow::askSaveFileName(QString const& title)
{
    return thisapp::chooseFileToSave(this, title, allFilesFilter());
}

void CMainWindow::onUiSetInputFile()
{
    QString path = askOpenFileName(tr("Add file to encrypt/decrypt"));
    if (path.isEmpty())
        return;
    nimbral::qfile::fixFilePath(path);
    // The field is set before the comparison because the check reads the field. A proposed output
    // name is written before the message and caption are reset.
    m_ui->lineEditInput->setText(path);
    if (isInputFileWasChanged()) {
        tryGenerateAndSetOutputFilePath(path);
        clearMessage(false);
        printOutputFileHeader();
    }
}

void CMainWindow::onUiSetOutputFile()
{
    QString path = askSaveFileName(tr("Define output file"));
    if (path.isEmpty())
        return;
    nimbral::qfile::fixFilePath(path);
    // Unlike the input chooser, choosing an output never proposes a name.
    m_ui->lineEditOutput->setText(path);
    if (isOutputFileWasChanged()) {
        clearMessage(false);
        printOutputFileHeader();
    }
}

void CMainWindow::onUiClearEnteredData()
{
    // With both fields empty the caption falls back to plain "Output file", since its test needs
    // the fields to name the job's files.
    m_ui->lineEditInput->setText(QString());
    m_ui->lineEditOutput->setText(QString());
    clearMessage(false);
    printOutputFileHeader();
}

void CMainWindow::onUiSwapInputOutputFiles()
{
    // Both texts are read before either field is written; otherwise the second write would copy
    // the first. Only the trimmed texts move.
    QString const in = m_ui->lineEditInput->text().trimmed();
    QString const out = m_ui->lineEditOutput->text().trimmed();
    m_ui->lineEditInput->setText(out);
    m_ui->lineEditOutput->setText(in);
}

void CMainWindow::openFolderOf(QString const& path)
{
    if (path.isEmpty())
        return;
    // The folder holding the path is opened, not the file. A path that names a folder opens its
    // parent.
    QString const folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists())
        return;
    // A URL built from text would read '#' and '?' in a folder name as fragment and query.
    thisapp::openLink(QUrl::fromLocalFile(folder));
}

void CMainWindow::onUiOpenInputDir()
{
    // The untrimmed field text is passed; openFolderOf takes its folder from it as it is.
    openFolderOf(m_ui->lineEditInput->text());
}

void CMainWindow::onUiOpenOutputDir()
{
    openFolderOf(m_ui->lineEditOutput->text());
}

void CMainWindow::onUiInputFileNameChanged()
{
    // Details are refreshed on every edit, whether or not the path differs from the job's.
    printInputFileDetails();
    if (isInputFileWasChanged()) {
        clearMessage(false);
        printOutputFileHeader();
    }
}

void CMainWindow::onUiOutputFileNameChanged()
{
    printOutputFileDetails();
    if (isOutputFileWasChanged()) {
        clearMessage(false);
        printOutputFileHeader();
    }
    // Restarting the timer on each edit postpones the look beside the output until the edits
    // pause.
    m_sideFilesTimer->start();
}

void CMainWindow::onDragDropFiles(int id, QList<QUrl> const& urls)
{
    // Ids 1 and 100 fill the input field, 2 and 101 the output; every other id is ignored. Only
    // the first dropped URL is used, made absolute.
    bool const inputSide = id == 1 || id == 100;
    bool const outputSide = id == 2 || id == 101;
    if ((!inputSide && !outputSide) || urls.isEmpty())
        return;
    QString path = urls.front().toLocalFile();
    nimbral::qfile::fixFilePath(path);
    path = QFileInfo(path).absoluteFilePath();
    if (inputSide) {
        m_ui->lineEditInput->setText(path);
        printInputFileDetails();
        if (isInputFileWasChanged()) {
            // The proposal reads the field back after setText, so it works from the text as the
            // field now holds it.
            tryGenerateAndSetOutputFilePath(m_ui->lineEditInput->text());
            clearMessage(false);
            printOutputFileHeader();
        }
        return;
    }
    m_ui->lineEditOutput->setText(path);
    printOutputFileDetails();
    if (isOutputFileWasChanged()) {
        clearMessage(false);
        printOutputFileHeader();
    }
}

void CMainWindow::onUiShowHideToolbar()
{
    // Toggling is ignored while a stop is pending. Otherwise the check mark is set from the
    // toolbar's visibility after the toggle, so the two stay in step.
    if (isStopRequested())
        return;
    m_ui->toolBar->setVisible(m_ui->toolBar->isHidden());
    m_ui->actionTools_ShowHideToolbar->setChecked(!m_ui->toolBar->isHidden());
}

void CMainWindow::onUiHomePage()
{
    // Tolerant mode lets the URL parser accept the address text even if it is not strictly
    // encoded.
    thisapp::openLink(QUrl(thisapp::aboutHomePageAddress(), QUrl::TolerantMode));
}

void CMainWindow::onUiDonate()
{
    thisapp::openLink(QUrl(thisapp::aboutDonateAddress(), QUrl::TolerantMode));
}

void CMainWindow::onUiSupportEmail()
{
    // The application title is passed when building the support e-mail link.
    thisapp::openLink(thisapp::supportEmailUrl(appTitle()));
}
