#pragma once

#include "app/BaseApp.h"
#include "crypto/Alg.h"
#include "crypto/engine/DecryptCallback.h"
#include "crypto/engine/EncryptCallback.h"
#include "crypto/engine/SymmetricDecryptor.h"
#include "crypto/engine/SymmetricEncryptor.h"
#include "dialogs/DialogFrame.h"
#include "mainwindow/WindowMessage.h"
#include "options/AppOptionsChanged.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"
#include "thisapp/CryptoAlgProvider.h"
#include "thisapp/EncryptData.h"
#include "thisapp/JobOutputCallback.h"
#include "thisapp/RemainingTimeEstimator.h"
#include "thisapp/ShellHelper.h"
#include "thread/Runnable.h"
#include "thread/Thread.h"
#include "widgets/FilesDragDropEvent.h"

#include <QMainWindow>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Ui_CMainWindow;
class CSelectAlgFrame;
class CProgressBarFrame;
class CMsgDispatcher;
class CTypeAhead;
class QAction;
class QTimer;
class QKeyEvent;

namespace thisapp {
struct SInputRemoval;
}

// The application's only top-level window: the two path fields, the algorithm selector, the progress line and one
// encryption or decryption job at a time on its worker thread.
class CMainWindow : public QMainWindow,
                    public nimbral::CBaseAppWithoutActivation,
                    public IFilesDragDropEvent,
                    public nimbral::thread::IRunnable,
                    public nimbral::crypto::IEncryptCallback,
                    public nimbral::crypto::IDecryptCallback,
                    public thisapp::IJobOutputCallback,
                    public thisapp::ICryptoAlgProvider,
                    public thisapp::IAppOptionsChanged
{
    Q_OBJECT

public:
    using SAlg = nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg>;

    // The engines of the current (or last) job of each direction.
    struct SEncryptor
    {
        std::shared_ptr<nimbral::crypto::ISymmetricEncryptor> encryptor;
        std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> decryptor;
    };

    explicit CMainWindow(QWidget* parent = nullptr);
    // Stops a running job and waits for the worker before anything is torn down.
    ~CMainWindow() override;

    void setCmdLine(QStringList const& args);
    void processCmdLine(QStringList const& args);
    void addFileLogAppender(bool use);

    // nimbral::CBaseAppWithoutActivation
    std::uint64_t productId() const override;
    std::uint64_t parentProductId() const override;
    void productVersion(
        std::uint64_t& major, std::uint64_t& minor, std::uint64_t& patch, std::uint64_t& build) const override;

    // IFilesDragDropEvent
    void onDragDropFiles(int id, QList<QUrl> const& urls) override;

    // nimbral::thread::IRunnable: the job's body on the worker thread.
    nimbral::gen::Result run(unsigned long threadId, long long param) override;

    // Engine callbacks, on the worker thread.
    void onEncryptStarted(long long userData) override;
    void onEncryptFinished(bool stopped, nimbral::gen::Result2 const& result, long long userData) override;
    void onEncryptProgressChanged(unsigned long long processedBytes, float percent, long long userData) override;
    void onDecryptStarted(long long userData) override;
    void onDecryptFinished(bool stopped, nimbral::gen::Result2 const& result, long long userData) override;
    void onDecryptProgressChanged(unsigned long long processedBytes, float percent, long long userData) override;

    // The job driver's own reports, on the worker thread.
    void onOutputSaving(float percent) override;
    void onOutputWaiting(thisapp::ELockHolder holder) override;
    void onSideFilesFound(thisapp::SSideFiles const& found) override;
    void onOutputNotice(thisapp::EOutputNotice notice) override;
    void onInputRead(thisapp::SInputRead const& read) override;
    void onOutputWritten(thisapp::SOutputWritten const& written) override;

    // thisapp::ICryptoAlgProvider
    int cryptoAlgCount() const override;
    bool cryptoAlgAt(SAlg& alg, bool& enabled, int index) const override;
    std::string cryptoAlgName(SAlg alg) const override;
    bool isEnabledCryptoAlg(SAlg const& alg) const override;

    // thisapp::IAppOptionsChanged
    void onAppOptionsChanged(thisapp::SAppOptions const& options) override;

    // The stored proxy password is kept enciphered; these hooks decipher it on load and encipher it on save.
    bool onGetApplicationSettings(const char* key, QVariant value, QVariant& out) override;
    bool onSetApplicationSettings(const char* key, QVariant value, QVariant& out) override;

    bool getDefaultCryptoAlgorithm(SAlg& alg) const;
    // The default algorithm the options dialog shows: the stored one when it is to be used, else AES-256.
    SAlg defaultAlgorithmForOptions() const;
    // The algorithm the window starts with and the algorithm dialog opens on: the stored default when it is to be
    // used and offered, else AES-256.
    SAlg offeredDefaultAlgorithm() const;
    void integrateProgramToShellContextMenu();
    void addProgramIntoSendToMenu();
    void tryGenerateAndSetOutputFilePath(QString const& inputPath);
    void clearMessage(bool force);

    // The message line, for every message of the window: each hides the progress bar, writes the text (already in
    // the language) in its colour, and shows the progress frame where it is hidden. The line keeps the text until
    // the next message, also when the language changes.
    void printErrorMessage(QString const& text);
    void printSuccessMessage(QString const& text);
    void printInfoMessage(QString const& text);
    // A running job's share on the bar and its text on the line, in the information colour.
    void printProgress(CWindowMessage::SProgress const& progress);
    void printInputFileDetails();
    void printOutputFileDetails();
    void printOutputFileHeader();
    bool isInputFileWasChanged() const;
    bool isOutputFileWasChanged() const;
    void enableWorkActions(bool enable);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // What one turn of the password or key and IV dialog hands back; the job's choices go in and come out.
    struct SSecretAsk
    {
        bool encrypt = true;
        SAlg alg;
        int keySize = 0;
        int ivSize = 0;
        bool useSalt = false;
        bool rewrite = false;
        bool showAdvanced = true;
        bool showPassword = false;
        bool requireConfirm = true;
        // Something is at the output path: the dialog asks for the rewrite tick before OK.
        bool outputExists = false;
        std::string password; // UTF-8
        std::vector<std::uint8_t> key;
        std::vector<std::uint8_t> iv;
    };
    enum class EPasswordAnswer
    {
        Cancelled,
        Password,
        SwitchToKeyAndIv,
    };
    enum class EKeyAndIvAnswer
    {
        Cancelled,
        KeyAndIv,
        SwitchToPassword,
    };

    // The modal questions of the window; a test replaces them with fixed answers.
    virtual QString askOpenFileName(QString const& title);
    virtual QString askSaveFileName(QString const& title);
    virtual bool askYesNo(QString const& title, QString const& text);
    virtual EPasswordAnswer askPassword(SSecretAsk& ask);
    virtual EKeyAndIvAnswer askKeyAndIv(SSecretAsk& ask);

    // The id the worker thread runs the window's job under; run() does nothing for any other.
    static constexpr unsigned long kJobThreadId = 1;

    Ui_CMainWindow* m_ui;
    CSelectAlgFrame* m_selectAlgFrame = nullptr;
    CProgressBarFrame* m_progressBarFrame = nullptr;
    CMsgDispatcher* m_msgDispatcher = nullptr;
    // Keys typed while a job is being prepared, for the dialog it opens.
    CTypeAhead* m_typeAhead = nullptr;
    nimbral::sync::internal::SafeData<nimbral::sync::Locker, SEncryptor> m_encryptor;
    thisapp::CFirstShowFlag m_firstShow;
    nimbral::sync::Locker m_stopLock;
    bool m_stopRequested = false;
    nimbral::sync::internal::SafeData<nimbral::sync::Locker, std::vector<thisapp::SCryptoAlg>> m_cryptoAlgs;
    nimbral::sync::internal::SafeData<nimbral::sync::Locker, thisapp::SEncryptData> m_encryptData;
    // What the running (or last) job found beside its output, for the message at its end.
    nimbral::sync::internal::SafeData<nimbral::sync::Locker, thisapp::SSideFiles> m_sideFiles;
    // What the running job told of how it put its output in place; shown with its end.
    nimbral::sync::internal::SafeData<nimbral::sync::Locker, std::vector<thisapp::EOutputNotice>> m_outputNotices;
    // Started again by every change of the output field, so the output's folder is read once the user pauses rather
    // than at every key typed, and after whoever set the field has cleared the message line.
    QTimer* m_sideFilesTimer = nullptr;
    nimbral::thread::Thread m_thread;
    thisapp::CRemainingTimeEstimator m_remainingTime;
    QStringList m_cmdLine;
    CShellHelper m_shellHelper;
    // A Stop that came before the engine's loop began; the engine's start hands it on (the loop clears its flag).
    std::atomic<bool> m_stopPending{false};

private slots:
    void onUiExit();
    void onUiShowOptions();
    void onUiClearEnteredData();
    void onUiSwapInputOutputFiles();
    void onUiEncryptItem();
    void onUiDecryptItem();
    void onUiStopItem();
    void onUiSetAlgorithm();
    void onUiSetInputFile();
    void onUiSetOutputFile();
    void onUiOpenInputDir();
    void onUiOpenOutputDir();
    void onUiInputFileNameChanged();
    void onUiOutputFileNameChanged();
    void onUiShowAlgorithmsInfo();
    void onUiShowKeyboardShortcuts();
    void onUiShowHideToolbar();
    void onUiHomePage();
    void onUiSupportEmail();
    void onUiDonate();
    void onUiAbout();
    void onUiEncryptStarted();
    void onUiEncryptFinished();
    void onUiEncryptProgressChanged();

private:
    void connectUi();
    void setUpFonts();
    void setUpLogger();
    void startJob(bool encrypt);
    // The steps of a job's preparation in their order; each that may refuse shows why and says so.
    void prepareAndStartJob(bool encrypt);
    bool refuseWhileJobRuns();
    bool takeJobAlgorithm(bool encrypt, SAlg& alg);
    // The input field's file, chosen in a file dialog where the field is empty; refused where there is none.
    bool takeJobInput(bool encrypt, QString& input);
    // The output field's file, chosen as the input is; the folders it needs are made.
    bool takeJobOutput(QString& output);
    // Asks for the secret (gatherSecret) and checks the lengths of a key and IV given.
    bool takeJobSecret(thisapp::SEncryptData& job, bool outputExists);
    // Puts a new engine for the job's direction into m_encryptor.
    bool prepareJobEngine(bool encrypt, SAlg const& alg);
    // Hands the checked job to the worker thread and starts the estimate.
    void startPreparedJob(thisapp::SEncryptData& job);
    void holdAfterFileChoice();
    bool gatherSecret(thisapp::SEncryptData& job, int keySize, int ivSize, bool outputExists);
    // Says that the input is not there, in the direction's words; false when it is.
    bool refuseMissingInput(QString const& input, bool encrypt);
    // Shows why the job's files refuse it: a missing input and an output in the way in the job's own words, any
    // other refusal as a failed job would; false when they do not refuse it. Then the message also tells what
    // earlier jobs left beside the output, as the check found it.
    bool refuseJobFiles(thisapp::SEncryptData const& job);
    // Tells what earlier jobs left beside the output the output field names; says nothing while a job runs or when
    // they left nothing. Run by m_sideFilesTimer.
    void tellSideFilesOfOutput();
    void onJobFinished(bool stopped, nimbral::gen::Result2 const& result);
    void onJobProgress(unsigned long long processedBytes, float percent);
    void handOnPendingStop();
    // Shows text through print, one of the frame's three message writers (printErrorMessage above).
    void showOnMessageLine(void (CProgressBarFrame::*print)(QString const&), QString const& text);
    // The window's form, the algorithm selector, the shell helper's texts, the input details and the title, again in
    // the language just selected.
    void retranslate();
    void deleteInputAfterEncryption(thisapp::SEncryptData const& job);
    // The input details' words for what the removal after an encryption did; empty where nothing is told.
    QString inputRemovalText(thisapp::SInputRemoval const& removal) const;
    void openFolderOf(QString const& path);
    bool isStopRequested();
    void setStopRequested(bool requested);
    // The action a key of the window's own key table stands for; null for any other key.
    QAction* keyAction(int key, bool control) const;
    thisapp::SEncryptData jobCopy() const;
};
