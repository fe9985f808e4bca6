// The job: preparing it on the GUI thread, its body on the worker thread, and its events back in the window.
#include "mainwindow/MainWindow.h"

#include "crypto/AlgInfo.h"
#include "err/CauseText.h"
#include "err/ErrMsg.h"
#include "mainwindow/JobSecrets.h"
#include "mainwindow/MainWindowLog.h"
#include "mainwindow/MsgDispatcher.h"
#include "options/AppSettings.h"
#include "tables/Colors.h"
#include "tables/SettingsKeys.h"
#include "thisapp/FileHelpers.h"
#include "thisapp/FilePathFix.h"
#include "thisapp/JobDriver.h"
#include "widgets/ProgressBarFrame.h"
#include "widgets/SelectAlgFrame.h"

#include "ui_MainWindow.h"

#include <QFile>
#include <QFileInfo>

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

// The singular and the plural of one unit of the remaining time.
struct SUnitTexts
{
    char const* one;
    char const* many;
};

constexpr SUnitTexts kHours{QT_TRANSLATE_NOOP("CMainWindow", "1 hour"), QT_TRANSLATE_NOOP("CMainWindow", "%1 hours")};
constexpr SUnitTexts kMinutes{
    QT_TRANSLATE_NOOP("CMainWindow", "1 minute"), QT_TRANSLATE_NOOP("CMainWindow", "%1 minutes")};
constexpr SUnitTexts kSeconds{
    QT_TRANSLATE_NOOP("CMainWindow", "1 second"), QT_TRANSLATE_NOOP("CMainWindow", "%1 seconds")};

QString countText(std::uint64_t count, SUnitTexts const& unit)
{
    return count == 1 ? CMainWindow::tr(unit.one) : CMainWindow::tr(unit.many).arg(count);
}

// A job refused before it starts reads as one that failed: the same words and the same codes.
QString failureText(SDirectionTexts const& texts, nimbral::gen::Result2 const& result)
{
    std::string message;
    thisapp::CErrMsg().buildMessage(CMainWindow::tr(texts.failed).toUtf8().toStdString(), result.primary,
        result.secondary, nimbral::gen::Result{}, message);
    return QString::fromStdString(message);
}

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
    SDirectionTexts const& texts = textsFor(encrypt);
    if (m_thread.isRunning()) {
        printErrorMessage(tr("Encryption/Decryption already running."));
        return;
    }
    SAlg const alg = m_selectAlgFrame->selectedCryptoAlg();
    if (alg.lib == nimbral::crypto::ECryptoLib::None || alg.alg == nimbral::crypto::ESymAlg::None) {
        printErrorMessage(tr(texts.noAlgorithm));
        return;
    }

    QString input = m_ui->lineEditInput->text().trimmed();
    if (input.isEmpty()) {
        QString chosen = askOpenFileName(tr(texts.openTitle));
        if (!chosen.isEmpty()) {
            nimbral::qfile::fixFilePath(chosen);
            m_ui->lineEditInput->setText(chosen);
            input = m_ui->lineEditInput->text().trimmed();
        }
    }
    if (input.isEmpty()) {
        printErrorMessage(tr(texts.noInput));
        return;
    }

    QString output = m_ui->lineEditOutput->text().trimmed();
    if (output.isEmpty()) {
        QString chosen = askSaveFileName(tr("Define output file"));
        if (!chosen.isEmpty()) {
            nimbral::qfile::fixFilePath(chosen);
            m_ui->lineEditOutput->setText(chosen);
            output = m_ui->lineEditOutput->text().trimmed();
        }
    }
    if (output.isEmpty()) {
        printErrorMessage(tr("Output file is not defined."));
        return;
    }

    nimbral::crypto::symmetric::SAlgInfo const info = nimbral::cryptopp::AlgInfo().getAlgInfo(alg.alg);

    thisapp::SEncryptData job;
    job.encrypt = encrypt;
    job.inputPath = input.toStdString();
    job.outputPath = output.toStdString();
    job.alg = alg;
    job.passwordMode = true;
    job.rewriteOutput = CAppSettings().value(thisapp::kKeyRewriteOutputFile, QVariant(false)).toBool();
    // What the driver would refuse without the secret is refused before the user types it.
    if (refuseJobFiles(job))
        return;
    // The secret lives in this record only until it is handed to the window's record, or the job is refused.
    struct SWipeOnExit
    {
        thisapp::SEncryptData& job;
        ~SWipeOnExit() { thisapp::internal::wipeJobSecrets(job); }
    } wipeOnExit{job};

    if (!gatherSecret(job, info.keySize, info.ivSize)) {
        printErrorMessage(tr("Password not defined"));
        return;
    }
    if (!job.passwordMode) {
        if (job.iv.size() != std::size_t(info.ivSize)) {
            printErrorMessage(tr("Invalid IV size. Entered %1 bytes").arg(job.iv.size()));
            return;
        }
        if (job.key.size() != std::size_t(info.keySize)) {
            printErrorMessage(tr("Invalid key size. Entered %1 bytes").arg(job.key.size()));
            return;
        }
    }
    // The dialog may have changed the rewrite choice, and the files may have changed while it was open.
    if (refuseJobFiles(job))
        return;

    bool const engineReady = m_encryptor.with([&](SEncryptor& engines) {
        if (encrypt) {
            engines.encryptor = thisapp::getEncryptor(alg);
            return engines.encryptor != nullptr;
        }
        engines.decryptor = thisapp::getDecryptor(alg);
        return engines.decryptor != nullptr;
    });
    if (!engineReady) {
        printErrorMessage(tr(texts.engineFailed));
        return;
    }

    // The checks let an existing output through only when the rewrite choice says so. Even then it stays until the
    // job has succeeded.
    job.outputReplaced = QFile::exists(output);

    m_encryptData.set(job);
    setStopRequested(false);
    m_stopPending = false;

    nimbral::gen::Result const started = m_thread.start(0);
    if (started.isSet()) {
        m_encryptData.with([](thisapp::SEncryptData& record) { thisapp::internal::wipeJobSecrets(record); });
        // The job never ran, so whatever is at the output path now is not its to remove.
        std::string message;
        thisapp::CErrMsg().buildMessage(tr(texts.startFailed).toUtf8().toStdString(), started, nimbral::gen::Result{},
            nimbral::gen::Result{}, message);
        printErrorMessage(QString::fromStdString(message));
        return;
    }
    m_remainingTime.start(std::uint64_t(QFileInfo(input).size()), kEstimatorRingSize, 0.0);
}

bool CMainWindow::refuseJobFiles(thisapp::SEncryptData const& job)
{
    nimbral::gen::Result2 const refused = thisapp::checkJobFiles(job);
    if (!refused.isSet())
        return false;
    printErrorMessage(failureText(textsFor(job.encrypt), refused));
    return true;
}

bool CMainWindow::gatherSecret(thisapp::SEncryptData& job, int keySize, int ivSize)
{
    CAppSettings settings;
    SSecretAsk ask;
    ask.encrypt = job.encrypt;
    ask.alg = job.alg;
    ask.keySize = keySize;
    ask.ivSize = ivSize;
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
    if (threadId != 1)
        return {};
    m_msgDispatcher->onEncryptStarted();
    thisapp::SEncryptData job = m_encryptData.with([](thisapp::SEncryptData& record) {
        record.result = nimbral::gen::Result2{};
        return record;
    });

    nimbral::gen::Result2 result;
    if (job.encrypt) {
        auto encryptor = m_encryptor.with([](SEncryptor& engines) { return engines.encryptor; });
        result = thisapp::startEncrypt(job, encryptor, this);
    } else {
        auto decryptor = m_encryptor.with([](SEncryptor& engines) { return engines.decryptor; });
        result = thisapp::startDecrypt(job, decryptor, this);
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
    QString const text = QString::fromStdString(cryptoAlgName(job.alg)) + ". " + tr("0.0% processed.");
    m_progressBarFrame->setProgress(0.0f, text);
    m_progressBarFrame->showProgressBar(true);
    m_progressBarFrame->setVisible(true);
    printOutputFileHeader();
    enableWorkActions(false);
}

void CMainWindow::onUiEncryptProgressChanged()
{
    thisapp::SEncryptData const job = jobCopy();
    std::uint64_t hours = 0;
    std::uint64_t minutes = 0;
    std::uint64_t seconds = 0;
    m_remainingTime.update(job.processedBytes, hours, minutes, seconds);

    QStringList parts;
    if (hours != 0)
        parts << countText(hours, kHours);
    if (hours != 0 || minutes != 0)
        parts << countText(minutes, kMinutes);
    parts << countText(seconds, kSeconds);
    QString const remaining = tr("Remaining time: %1").arg(parts.join(QLatin1Char(' ')));

    QString const percent = QString::asprintf("%.1f", double(job.progressPercent));
    QString const text = QString::fromStdString(cryptoAlgName(job.alg)) + ". " + tr("%1% processed").arg(percent) + ". "
        + remaining + ". ";
    m_progressBarFrame->setProgress(job.progressPercent, text);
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
    if (job.stopped) {
        logMainWindow(ELogLevel::Information, texts.cancelled);
        printInfoMessage(tr(texts.cancelled));
    } else if (failed) {
        logMainWindow(ELogLevel::Error,
            "Failed to encrypt/decrypt. Error: "
                + nimbral::err::withCause(nimbral::gen::toString(job.result.primary, job.result.secondary),
                    {job.result.primary, job.result.secondary}));
        printErrorMessage(failureText(texts, job.result));
    } else {
        printSuccessMessage(tr(texts.succeeded));
    }
    // After a stop or a failure the output path holds what it held before the job (or nothing): show that.
    printOutputFileDetails();
    printOutputFileHeader();
    if (job.encrypt && !job.stopped && !failed)
        deleteInputAfterEncryption(job);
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
        if (!askYesNo(tr("Deleting the input file"), text))
            return;
    }
    if (!thisapp::forceRemoveFile(input))
        return;
    m_ui->textEditInputFileDetails->setTextColor(thisapp::colorInfoText);
    m_ui->textEditInputFileDetails->setPlainText(tr("Input file was deleted after successful encryption."));
}

void CMainWindow::enableWorkActions(bool enable)
{
    m_ui->actionFile_AddFile->setEnabled(enable);
    m_ui->actionEncryption_Encrypt->setEnabled(enable);
    m_ui->actionEncryption_Decrypt->setEnabled(enable);
    m_ui->actionEncryption_SetAlgorithm->setEnabled(enable);
    // The selector shows the running job's algorithm until the job ends.
    m_selectAlgFrame->setEnabled(enable);
    m_ui->lineEditInput->setEnabled(enable);
    m_ui->lineEditOutput->setEnabled(enable);
    m_ui->buttonDefineInputFile->setEnabled(enable);
    m_ui->buttonDefineOutputFile->setEnabled(enable);
}

void CMainWindow::printErrorMessage(QString const& text)
{
    m_progressBarFrame->showProgressBar(false);
    m_progressBarFrame->printErrorMessage(text);
    if (m_progressBarFrame->isHidden())
        m_progressBarFrame->setVisible(true);
}

void CMainWindow::printSuccessMessage(QString const& text)
{
    m_progressBarFrame->showProgressBar(false);
    m_progressBarFrame->printSuccessMessage(text);
    if (m_progressBarFrame->isHidden())
        m_progressBarFrame->setVisible(true);
}

void CMainWindow::printInfoMessage(QString const& text)
{
    m_progressBarFrame->showProgressBar(false);
    m_progressBarFrame->printInformationMessage(text);
    if (m_progressBarFrame->isHidden())
        m_progressBarFrame->setVisible(true);
}
