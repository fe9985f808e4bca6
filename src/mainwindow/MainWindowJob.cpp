// The job: preparing it on the GUI thread, its body on the worker thread, and its events back in the window.
#include "mainwindow/MainWindow.h"

#include "crypto/AlgInfo.h"
#include "mainwindow/JobSecrets.h"
#include "mainwindow/MainWindowLog.h"
#include "mainwindow/MsgDispatcher.h"
#include "mainwindow/TypeAhead.h"
#include "options/AppSettings.h"
#include "tables/Colors.h"
#include "tables/SettingsKeys.h"
#include "thisapp/FileHelpers.h"
#include "thisapp/FilePathFix.h"
#include "thisapp/JobCodes.h"
#include "thisapp/JobDriver.h"
#include "thisapp/LeftBackups.h"
#include "widgets/ProgressBarFrame.h"
#include "widgets/SelectAlgFrame.h"

#include "ui_MainWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <mutex>

namespace {

using nimbral::logger::ELogLevel;
using thisapp::internal::logMainWindow;

// The texts in which the two directions differ.
struct SDirectionTexts
{
    char const* noAlgorithm;
    char const* openTitle;
    char const* noInput;
    char const* inputNotFound;
    char const* engineFailed;
    char const* startFailed;
    char const* cancelled;
    char const* failed;
    char const* succeeded;
};

constexpr SDirectionTexts kEncryptTexts{
    QT_TRANSLATE_NOOP("CMainWindow", "Encryption algorithm is not defined."),
    QT_TRANSLATE_NOOP("CMainWindow", "Select file to encrypt"),
    QT_TRANSLATE_NOOP("CMainWindow", "File to encrypt is not defined."),
    QT_TRANSLATE_NOOP("CMainWindow", "File to encrypt is not found."),
    QT_TRANSLATE_NOOP("CMainWindow", "Failed to prepare encryption engine."),
    QT_TRANSLATE_NOOP("CMainWindow", "Failed to start the encryption."),
    QT_TRANSLATE_NOOP("CMainWindow", "File encryption was canceled"),
    QT_TRANSLATE_NOOP("CMainWindow", "Failed to encrypt file."),
    QT_TRANSLATE_NOOP("CMainWindow", "File was encrypted successfully"),
};

constexpr SDirectionTexts kDecryptTexts{
    QT_TRANSLATE_NOOP("CMainWindow", "Decryption algorithm is not defined."),
    QT_TRANSLATE_NOOP("CMainWindow", "Select file to decrypt"),
    QT_TRANSLATE_NOOP("CMainWindow", "File to decrypt is not defined."),
    QT_TRANSLATE_NOOP("CMainWindow", "File to decrypt is not found."),
    QT_TRANSLATE_NOOP("CMainWindow", "Failed to prepare decryption engine."),
    QT_TRANSLATE_NOOP("CMainWindow", "Failed to start the decryption."),
    QT_TRANSLATE_NOOP("CMainWindow", "File decryption was canceled"),
    QT_TRANSLATE_NOOP("CMainWindow", "Failed to decrypt file."),
    QT_TRANSLATE_NOOP("CMainWindow", "File was decrypted successfully"),
};

SDirectionTexts const& textsFor(bool encrypt)
{
    return encrypt ? kEncryptTexts : kDecryptTexts;
}

constexpr std::uint64_t kEstimatorRingSize = 1024;

// The job as it would be with another rewrite choice.
thisapp::SEncryptData withRewrite(thisapp::SEncryptData job, bool rewrite)
{
    job.rewriteOutput = rewrite;
    return job;
}

// Something is at the output path, judged as the job driver judges it (a dangling link counts).
bool outputInTheWay(thisapp::SEncryptData const& job)
{
    return thisapp::checkJobFiles(withRewrite(job, false)).primary == thisapp::codes::OutputExists;
}

// The job record as the window fills it before the secret is asked for.
thisapp::SEncryptData newJobRecord(bool encrypt, QString const& input, QString const& output,
    nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg> const& alg)
{
    thisapp::SEncryptData job;
    job.encrypt = encrypt;
    job.inputPath = input.toStdString();
    job.outputPath = output.toStdString();
    job.alg = alg;
    job.passwordMode = true;
    job.rewriteOutput = CAppSettings().value(thisapp::kKeyRewriteOutputFile, QVariant(false)).toBool();
    return job;
}

// Wipes the secret of a job record that is being prepared when its preparation ends, however it ends.
struct SWipeSecretsOnExit
{
    thisapp::SEncryptData& job;
    ~SWipeSecretsOnExit() { thisapp::internal::wipeJobSecrets(job); }
};

} // namespace

void CMainWindow::onUiEncryptItem()
{
    startJob(true);
}

void CMainWindow::onUiDecryptItem()
{
    startJob(false);
}

void CMainWindow::startJob(bool encrypt)
{
    // What the user types from here on is meant for the dialog the job opens.
    m_typeAhead->hold();
    prepareAndStartJob(encrypt);
    m_typeAhead->drop();
}

void CMainWindow::holdAfterFileChoice()
{
    // What was typed before the file chooser was not meant for a secret dialog (the chooser's activation has dropped
    // it already; dropping again costs nothing); typing after the choice is.
    m_typeAhead->drop();
    m_typeAhead->hold();
}

void CMainWindow::prepareAndStartJob(bool encrypt)
{
    SAlg alg;
    QString input;
    QString output;
    if (refuseWhileJobRuns() || !takeJobAlgorithm(encrypt, alg) || !takeJobInput(encrypt, input)
        || !takeJobOutput(output))
        return;
    thisapp::SEncryptData job = newJobRecord(encrypt, input, output, alg);
    // What the driver would refuse and no secret can change is refused before the user types one. An output in the
    // way is left to the dialog: its rewrite tick is the choice for this job.
    if (refuseJobFiles(withRewrite(job, true)))
        return;
    bool const outputExists = outputInTheWay(job);
    // The secret lives in this record only until it is handed to the window's record, or the job is refused.
    SWipeSecretsOnExit const wipeOnExit{job};
    if (!takeJobSecret(job, outputExists))
        return;
    // The dialog may have changed the rewrite choice, and the files may have changed while it was open.
    if (refuseJobFiles(job) || !prepareJobEngine(encrypt, alg))
        return;
    startPreparedJob(job);
}

bool CMainWindow::refuseWhileJobRuns()
{
    if (!m_thread.isRunning())
        return false;
    printErrorMessage(tr("Encryption/Decryption already running."));
    return true;
}

bool CMainWindow::takeJobAlgorithm(bool encrypt, SAlg& alg)
{
    alg = m_selectAlgFrame->selectedCryptoAlg();
    if (alg.lib != nimbral::crypto::ECryptoLib::None && alg.alg != nimbral::crypto::ESymAlg::None)
        return true;
    printErrorMessage(tr(textsFor(encrypt).noAlgorithm));
    return false;
}

bool CMainWindow::takeJobInput(bool encrypt, QString& input)
{
    SDirectionTexts const& texts = textsFor(encrypt);
    input = m_ui->lineEditInput->text().trimmed();
    if (input.isEmpty()) {
        QString chosen = askOpenFileName(tr(texts.openTitle));
        holdAfterFileChoice();
        if (!chosen.isEmpty()) {
            nimbral::qfile::fixFilePath(chosen);
            m_ui->lineEditInput->setText(chosen);
            input = m_ui->lineEditInput->text().trimmed();
        }
    }
    if (input.isEmpty()) {
        printErrorMessage(tr(texts.noInput));
        return false;
    }
    return !refuseMissingInput(input, encrypt);
}

bool CMainWindow::takeJobOutput(QString& output)
{
    output = m_ui->lineEditOutput->text().trimmed();
    if (output.isEmpty()) {
        QString chosen = askSaveFileName(tr("Define output file"));
        holdAfterFileChoice();
        if (!chosen.isEmpty()) {
            nimbral::qfile::fixFilePath(chosen);
            m_ui->lineEditOutput->setText(chosen);
            output = m_ui->lineEditOutput->text().trimmed();
        }
    }
    if (output.isEmpty()) {
        printErrorMessage(tr("Output file is not defined."));
        return false;
    }
    // The folder is made now and stays, whatever a later step decides; where it cannot be made, the check of the
    // job's files says why.
    thisapp::createDirForFile(output);
    return true;
}

bool CMainWindow::takeJobSecret(thisapp::SEncryptData& job, bool outputExists)
{
    nimbral::crypto::symmetric::SAlgInfo const info = nimbral::cryptopp::AlgInfo().getAlgInfo(job.alg.alg);
    if (!gatherSecret(job, info.keySize, info.ivSize, outputExists)) {
        printErrorMessage(tr("Password not defined"));
        return false;
    }
    if (job.passwordMode)
        return true;
    if (job.iv.size() != std::size_t(info.ivSize)) {
        printErrorMessage(CWindowMessage(QT_TR_NOOP("Invalid IV size. Entered %1 bytes")).arg(job.iv.size()).text());
        return false;
    }
    if (job.key.size() != std::size_t(info.keySize)) {
        printErrorMessage(CWindowMessage(QT_TR_NOOP("Invalid key size. Entered %1 bytes")).arg(job.key.size()).text());
        return false;
    }
    return true;
}

bool CMainWindow::prepareJobEngine(bool encrypt, SAlg const& alg)
{
    bool const engineReady = m_encryptor.with([&](SEncryptor& engines) {
        if (encrypt) {
            engines.encryptor = thisapp::getEncryptor(alg);
            return engines.encryptor != nullptr;
        }
        engines.decryptor = thisapp::getDecryptor(alg);
        return engines.decryptor != nullptr;
    });
    if (!engineReady)
        printErrorMessage(tr(textsFor(encrypt).engineFailed));
    return engineReady;
}

void CMainWindow::startPreparedJob(thisapp::SEncryptData& job)
{
    QString const input = QString::fromStdString(job.inputPath);
    // The checks let an existing output through only when the rewrite choice says so. Even then it stays until the
    // job has succeeded.
    job.outputReplaced = QFile::exists(QString::fromStdString(job.outputPath));

    m_encryptData.set(job);
    setStopRequested(false);
    m_stopPending = false;

    nimbral::gen::Result const started = m_thread.start(0);
    if (started.isSet()) {
        m_encryptData.with([](thisapp::SEncryptData& record) { thisapp::internal::wipeJobSecrets(record); });
        // The job never ran, so whatever is at the output path now is not its to remove.
        printErrorMessage(
            CWindowMessage::failure(textsFor(job.encrypt).startFailed, {started, nimbral::gen::Result{}}).text());
        return;
    }
    m_remainingTime.start(std::uint64_t(QFileInfo(input).size()), kEstimatorRingSize, 0.0);
}

bool CMainWindow::refuseMissingInput(QString const& input, bool encrypt)
{
    if (QFileInfo::exists(input))
        return false;
    printErrorMessage(tr(textsFor(encrypt).inputNotFound));
    return true;
}

bool CMainWindow::refuseJobFiles(thisapp::SEncryptData const& job)
{
    // The input may have gone while the secret dialog was open.
    if (refuseMissingInput(QString::fromStdString(job.inputPath), job.encrypt))
        return true;
    thisapp::SSideFiles found;
    nimbral::gen::Result2 const refused = thisapp::checkJobFiles(job, &found);
    if (!refused.isSet()) {
        // Told before the secret is asked for, while the user may still look at them first.
        if (!found.empty())
            printInfoMessage(CWindowMessage().withSideFiles(found).text());
        return false;
    }
    if (refused.primary == thisapp::codes::OutputExists)
        printErrorMessage(tr("Output file already exists! A 'not rewrite' option has been selected."));
    else if (refused.primary == thisapp::codes::SameFile)
        printErrorMessage(tr("Output file name matches the name of the input file"));
    else
        printErrorMessage(CWindowMessage::failure(textsFor(job.encrypt).failed, refused).text());
    return true;
}

void CMainWindow::tellSideFilesOfOutput()
{
    QString const output = m_ui->lineEditOutput->text().trimmed();
    if (m_thread.isRunning() || output.isEmpty())
        return;
    // Found as the job would find its output, so nothing a job would not trust is named; an output in the way is the
    // rewrite choice's, made later, and does not hide what lies beside it. Only looked at: this runs after every edit
    // of the field, and a write there (a try in the folder, the output opened for writing) would be seen by every
    // tool that watches it. Whether a job could write there is the check's before the password.
    thisapp::SSideFiles const found = thisapp::sideFilesOfOutput(output.toStdString());
    if (!found.empty())
        printInfoMessage(CWindowMessage().withSideFiles(found).text());
}

bool CMainWindow::gatherSecret(thisapp::SEncryptData& job, int keySize, int ivSize, bool outputExists)
{
    CAppSettings settings;
    SSecretAsk ask;
    ask.encrypt = job.encrypt;
    ask.alg = job.alg;
    ask.keySize = keySize;
    ask.ivSize = ivSize;
    ask.outputExists = outputExists;
    if (job.encrypt)
        ask.useSalt = settings.value(thisapp::kKeyUseSalt, QVariant(false)).toBool();
    ask.rewrite = job.rewriteOutput;
    ask.showAdvanced = settings.value(thisapp::kKeyShowAdvancedPasswordOptions, QVariant(true)).toBool();
    ask.showPassword = settings.value(thisapp::kKeyShowPassword, QVariant(false)).toBool();
    if (job.encrypt)
        ask.requireConfirm = settings.value(thisapp::kKeyUseConfirmPassword, QVariant(true)).toBool();
    job.randomHeader = ask.useSalt;
    job.rewriteOutput = ask.rewrite;

    struct SWipeOnExit
    {
        SSecretAsk& ask;
        ~SWipeOnExit()
        {
            thisapp::SEncryptData scratch;
            scratch.password.swap(ask.password);
            scratch.key.swap(ask.key);
            scratch.iv.swap(ask.iv);
            thisapp::internal::wipeJobSecrets(scratch);
        }
    } wipeOnExit{ask};

    for (;;) {
        ask.password.clear();
        EPasswordAnswer const answer = askPassword(ask);
        if (answer == EPasswordAnswer::Cancelled)
            return false;
        job.randomHeader = job.encrypt && ask.useSalt;
        job.rewriteOutput = ask.rewrite;
        if (answer == EPasswordAnswer::Password) {
            job.passwordMode = true;
            job.password = ask.password;
            return true;
        }
        ask.key = job.key;
        ask.iv = job.iv;
        EKeyAndIvAnswer const keyAnswer = askKeyAndIv(ask);
        if (keyAnswer == EKeyAndIvAnswer::Cancelled)
            return false;
        job.randomHeader = job.encrypt && ask.useSalt;
        job.rewriteOutput = ask.rewrite;
        job.iv = ask.iv;
        job.key = ask.key;
        if (keyAnswer == EKeyAndIvAnswer::KeyAndIv) {
            job.passwordMode = false;
            return true;
        }
    }
}

nimbral::gen::Result CMainWindow::run(unsigned long threadId, long long)
{
    if (threadId != kJobThreadId)
        return {};
    m_msgDispatcher->onEncryptStarted();
    m_sideFiles.set({});
    m_outputNotices.set({});
    thisapp::SEncryptData job = m_encryptData.with([](thisapp::SEncryptData& record) {
        record.result = nimbral::gen::Result2{};
        record.inputRead.reset();
        record.outputWritten.reset();
        return record;
    });

    nimbral::gen::Result2 result;
    if (job.encrypt) {
        auto encryptor = m_encryptor.with([](SEncryptor& engines) { return engines.encryptor; });
        result = thisapp::startEncrypt(job, encryptor, this, this);
    } else {
        auto decryptor = m_encryptor.with([](SEncryptor& engines) { return engines.decryptor; });
        result = thisapp::startDecrypt(job, decryptor, this, this);
    }
    thisapp::internal::wipeJobSecrets(job);
    m_encryptData.with([&result](thisapp::SEncryptData& record) {
        if (result.isSet())
            record.result = result;
        // The secret has done its work; the record keeps only what the window shows.
        thisapp::internal::wipeJobSecrets(record);
    });
    m_msgDispatcher->onEncryptFinished();
    return {};
}

void CMainWindow::onEncryptStarted(long long)
{
    handOnPendingStop();
}

void CMainWindow::onDecryptStarted(long long)
{
    handOnPendingStop();
}

void CMainWindow::onEncryptFinished(bool stopped, nimbral::gen::Result2 const& result, long long)
{
    onJobFinished(stopped, result);
}

void CMainWindow::onDecryptFinished(bool stopped, nimbral::gen::Result2 const& result, long long)
{
    onJobFinished(stopped, result);
}

void CMainWindow::onEncryptProgressChanged(unsigned long long processedBytes, float percent, long long)
{
    onJobProgress(processedBytes, percent);
}

void CMainWindow::onDecryptProgressChanged(unsigned long long processedBytes, float percent, long long)
{
    onJobProgress(processedBytes, percent);
}

void CMainWindow::handOnPendingStop()
{
    // The engine has just cleared its stop flag for the new job; a Stop pressed before this point reaches it now.
    if (!m_stopPending)
        return;
    m_encryptor.with([](SEncryptor& engines) {
        if (engines.encryptor)
            engines.encryptor->stop();
        if (engines.decryptor)
            engines.decryptor->stop();
    });
}

void CMainWindow::onJobFinished(bool stopped, nimbral::gen::Result2 const& result)
{
    m_encryptData.with([&](thisapp::SEncryptData& record) {
        record.stopped = stopped;
        record.result = result;
    });
}

void CMainWindow::onJobProgress(unsigned long long processedBytes, float percent)
{
    m_encryptData.with([&](thisapp::SEncryptData& record) {
        record.progressPercent = percent;
        record.processedBytes = processedBytes;
    });
    m_msgDispatcher->onEncryptProgress();
}

void CMainWindow::onOutputSaving(float percent)
{
    m_encryptData.with([&](thisapp::SEncryptData& record) {
        record.outputSaving = true;
        record.outputWaitingFor.reset();
        record.progressPercent = percent;
    });
    m_msgDispatcher->onEncryptProgress();
}

void CMainWindow::onOutputWaiting(thisapp::ELockHolder holder)
{
    m_encryptData.with([holder](thisapp::SEncryptData& record) {
        record.outputSaving = true;
        record.outputWaitingFor = holder;
    });
    m_msgDispatcher->onEncryptProgress();
}

void CMainWindow::onSideFilesFound(thisapp::SSideFiles const& found)
{
    // Shown with the job's end, which the dispatcher brings to the window after this.
    m_sideFiles.set(found);
}

void CMainWindow::onOutputNotice(thisapp::EOutputNotice notice)
{
    // Shown with the job's end, as what was found beside the output.
    m_outputNotices.with([notice](std::vector<thisapp::EOutputNotice>& notices) { notices.push_back(notice); });
}

void CMainWindow::onInputRead(thisapp::SInputRead const& read)
{
    // Kept with the job's record: the input may be deleted after the job only while it is still this file.
    m_encryptData.with([&read](thisapp::SEncryptData& record) { record.inputRead = read; });
}

void CMainWindow::onOutputWritten(thisapp::SOutputWritten const& written)
{
    // Kept with the job's record: the input may be deleted after the job only while the output still stands so.
    m_encryptData.with([&written](thisapp::SEncryptData& record) { record.outputWritten = written; });
}

void CMainWindow::onUiStopItem()
{
    // The stop state belongs to a running job; a Stop pressed while idle leaves nothing behind.
    if (m_thread.isRunning()) {
        setStopRequested(true);
        m_stopPending = true;
    }
    m_remainingTime.reset();
    m_encryptor.with([](SEncryptor& engines) {
        if (engines.encryptor)
            engines.encryptor->stop();
        if (engines.decryptor)
            engines.decryptor->stop();
    });
}

void CMainWindow::onUiEncryptStarted()
{
    thisapp::SEncryptData const job = jobCopy();
    CWindowMessage::SProgress progress;
    progress.algName = cryptoAlgName(job.alg);
    printProgress(progress);
    m_progressBarFrame->showProgressBar(true);
    m_progressBarFrame->setVisible(true);
    printOutputFileHeader();
    enableWorkActions(false);
}

void CMainWindow::onUiEncryptProgressChanged()
{
    thisapp::SEncryptData const job = jobCopy();
    CWindowMessage::SProgress progress;
    progress.percent = job.progressPercent;
    // Putting the output in place has no estimate of its own; the engine's bytes are all processed.
    if (job.outputSaving) {
        progress.saving = true;
        progress.waitingFor = job.outputWaitingFor;
        printProgress(progress);
        return;
    }
    progress.algName = cryptoAlgName(job.alg);
    progress.estimated = true;
    m_remainingTime.update(job.processedBytes, progress.hours, progress.minutes, progress.seconds);
    printProgress(progress);
    if (job.processedBytes != 0)
        printOutputFileDetails();
}

void CMainWindow::onUiEncryptFinished()
{
    enableWorkActions(true);
    // The stop ends with the job it stopped.
    setStopRequested(false);
    thisapp::SEncryptData const job = jobCopy();
    SDirectionTexts const& texts = textsFor(job.encrypt);
    bool const failed = job.result.isSet();
    CWindowMessage outcome(texts.succeeded);
    if (job.stopped) {
        logMainWindow(ELogLevel::Information, texts.cancelled);
        outcome = CWindowMessage(texts.cancelled);
    } else if (failed) {
        logMainWindow(ELogLevel::Error, "Failed to encrypt/decrypt. Error: " + nimbral::gen::toString(job.result));
        outcome = CWindowMessage::failure(texts.failed, job.result,
            job.passwordMode ? thisapp::CErrMsg::ESecret::Password : thisapp::CErrMsg::ESecret::Key);
    }
    // Whatever the outcome, old contents kept beside the output are the user's to see to.
    QString const text = outcome.withOutputNotices(m_outputNotices.get()).withSideFiles(m_sideFiles.get()).text();
    if (job.stopped || failed)
        printErrorMessage(text);
    else
        printSuccessMessage(text);
    // After a stop or a failure the output path holds what it held before the job (or nothing): show that.
    printOutputFileDetails();
    printOutputFileHeader();
    if (job.encrypt && !job.stopped && !failed)
        deleteInputAfterEncryption(job);
    // The watches on the input and the output served the input's removal alone; the record keeps what the job read
    // and left without them.
    m_encryptData.with([](thisapp::SEncryptData& record) {
        if (record.inputRead)
            record.inputRead->watch.reset();
        if (record.outputWritten)
            record.outputWritten->watch.reset();
    });
}

void CMainWindow::deleteInputAfterEncryption(thisapp::SEncryptData const& job)
{
    QString const input = QString::fromStdString(job.inputPath);
    // Only a file on the disk stands in for the input: a device such as /dev/null keeps nothing.
    if (!QFileInfo(QString::fromStdString(job.outputPath)).isFile() || !thisapp::existsFile(input))
        return;
    CAppSettings settings;
    bool const deleteInput = settings.value(thisapp::kKeyDeleteSourceFileAfterEncryption, QVariant(false)).toBool();
    bool const confirm = settings.value(thisapp::kKeyConfirmDeleteSourceFileAfterEncryption, QVariant(true)).toBool();
    if (!deleteInput)
        return;
    if (confirm) {
        QString const text = tr("Are you sure you want to delete the input file after encryption?") + "\n" + tr("File")
            + ": '" + input + "'\n";
        bool const confirmed = askYesNo(tr("Deleting the input file"), text);
        // The output's details may describe a file that was removed or changed while the question was open.
        printOutputFileDetails();
        if (!confirmed)
            return;
    }
    // Compared after the answer: the output and the input may have been changed, replaced or removed while the
    // question was open. A job that succeeded has told which files it read and wrote; without that, nothing vouches
    // for what stands at their names.
    thisapp::SInputRemoval const removal = thisapp::removeEncryptedInput(input, QString::fromStdString(job.outputPath),
        job.inputRead ? &*job.inputRead : nullptr, job.outputWritten ? &*job.outputWritten : nullptr);
    QString const text = inputRemovalText(removal);
    // Nothing was removed where the text is empty, and a failed removal is not told.
    if (text.isEmpty())
        return;
    m_ui->textEditInputFileDetails->setTextColor(thisapp::colorInfoText);
    m_ui->textEditInputFileDetails->setPlainText(text);
}

QString CMainWindow::inputRemovalText(thisapp::SInputRemoval const& removal) const
{
    switch (removal.outcome) {
    case thisapp::ERemoval::RemovedFile:
        return tr("Input file has been deleted after the successfully encryption according to your options");
    // A link, or one name of a file that has others, leaves the file where it was: the details say where it stays.
    case thisapp::ERemoval::RemovedLink:
        return tr("The link to the input file has been removed according to your options; the file it points to has "
                  "been kept: %1")
            .arg(removal.file);
    case thisapp::ERemoval::RemovedName:
        return tr("The name of the input file has been removed according to your options; the file has other names, "
                  "and its contents stay under them");
    case thisapp::ERemoval::KeptChanged:
        return tr("The input file has been kept: it was changed or replaced while or after the encryption read it, so "
                  "the output may not hold what it holds now");
    case thisapp::ERemoval::KeptAttributesChanged:
        return tr("The input file has been kept: its permissions, owner, hard links or other attributes were changed "
                  "after the encryption opened it");
    case thisapp::ERemoval::KeptOpenedForWriting:
        return tr("The input file has been kept: another program opened it for writing after the encryption opened it, "
                  "so the output may not hold what it holds now");
    case thisapp::ERemoval::KeptHeldForWriting:
        return tr("The input file has been kept: another program has it open for writing and could still change it");
    case thisapp::ERemoval::KeptOutputChanged:
        return tr("The input file has been kept: the output file was removed or changed after the encryption");
    // Said as it is seen: the file at the output's name has another number, whether another file was put there or
    // the file system numbers the same file anew under that name.
    case thisapp::ERemoval::KeptOutputOtherFile:
        return tr("The input file has been kept: the output file now has another file number than the file the "
                  "encryption wrote, so it is not known to be that file");
    case thisapp::ERemoval::KeptOutputOpenedForWriting:
        return tr("The input file has been kept: another program opened the output file for writing after the "
                  "encryption, so it may not hold what the encryption wrote");
    case thisapp::ERemoval::KeptOutputHeldForWriting:
        return tr("The input file has been kept: another program has the output file open for writing and could "
                  "still change it");
    case thisapp::ERemoval::KeptNotWatched:
        return tr("The input file has been kept: the input or the output file could not be watched for changes by "
                  "other programs (the system's limit on file watches may have been reached)");
    case thisapp::ERemoval::KeptPathRefused:
        return tr("The input file has been kept: its path passes through another user's folder, file or link in a "
                  "shared folder");
    case thisapp::ERemoval::Gone:
    case thisapp::ERemoval::Failed:
        break;
    }
    return QString();
}

void CMainWindow::enableWorkActions(bool enable)
{
    m_ui->actionFile_AddFile->setEnabled(enable);
    m_ui->actionEncryption_Encrypt->setEnabled(enable);
    m_ui->actionEncryption_Decrypt->setEnabled(enable);
    m_ui->actionEncryption_SetAlgorithm->setEnabled(enable);
    m_ui->lineEditInput->setEnabled(enable);
    m_ui->lineEditOutput->setEnabled(enable);
    m_ui->buttonDefineInputFile->setEnabled(enable);
    m_ui->buttonDefineOutputFile->setEnabled(enable);
}

void CMainWindow::printErrorMessage(QString const& text)
{
    showOnMessageLine(&CProgressBarFrame::printErrorMessage, text);
}

void CMainWindow::printSuccessMessage(QString const& text)
{
    showOnMessageLine(&CProgressBarFrame::printSuccessMessage, text);
}

void CMainWindow::printInfoMessage(QString const& text)
{
    showOnMessageLine(&CProgressBarFrame::printInformationMessage, text);
}

void CMainWindow::showOnMessageLine(void (CProgressBarFrame::*print)(QString const&), QString const& text)
{
    // A message shown after an edit of the output field answers it: a look beside the output still waiting for the
    // user's pause would replace it (a job's result, a refusal) with what it found alone.
    m_sideFilesTimer->stop();
    m_progressBarFrame->showProgressBar(false);
    (m_progressBarFrame->*print)(text);
    if (m_progressBarFrame->isHidden())
        m_progressBarFrame->setVisible(true);
}

void CMainWindow::printProgress(CWindowMessage::SProgress const& progress)
{
    // The running job's line is not to be replaced by a look beside the output either.
    m_sideFilesTimer->stop();
    m_progressBarFrame->setProgress(progress.percent, CWindowMessage::progress(progress).text());
}
