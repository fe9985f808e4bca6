#include "mainwindow/MainWindow.h"
#include "dialogs/AboutInfo.h"
#include "dialogs/SetAlgDialog.h"
#include "err/ErrMsg.h"
#include "io/UniqueFd.h"
#include "logger/LogSender.h"
#include "mainwindow/MsgDispatcher.h"
#include "options/AppOptions.h"
#include "options/AppSettings.h"
#include "options/OptionsDialog.h"
#include "tables/Colors.h"
#include "tables/SettingsKeys.h"
#include "thisapp/FileDetails.h"
#include "widgets/CryptoAlgItems.h"
#include "widgets/ProgressBarFrame.h"
#include "widgets/SelectAlgFrame.h"

#include "ui_MainWindow.h"

#include "BindfsMount.h"
#include "CapturedLog.h"
#include "DeletionMoment.h"
#include "DialogTestSupport.h"
#include "ForkedChild.h"
#include "MappedFile.h"
#include "OthersLock.h"
#include "ReusedInodes.h"
#include "UrlRecorder.h"
#include "WatchRefusal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <future>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace {

using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;
using SAlg = nimbral::crypto::internal::SAlg<ESymAlg>;
// One of the window's message helpers.
using MessagePrinter = void (CMainWindow::*)(QString const&);

QByteArray readAll(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Writes bytes to path as made at a fixed moment, and gives that moment as the English window writes it: the
// locale's short date and time with the seconds, in local time.
QString madeAt(QString const& path, QByteArray const& bytes)
{
    constexpr qint64 kMade = 1000000000;
    writeAll(path, bytes);
    timespec const times[2] = {{kMade, 0}, {kMade, 0}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        return QStringLiteral("(time not set)");
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(QDateTime::fromSecsSinceEpoch(kMade), QStringLiteral("M/d/yy h:mm:ss AP"));
}

// Writes backup as a job that did not finish leaves it beside an output that was there before, and gives what the
// window tells of it.
QString unfinishedJobsBackup(QString const& backup)
{
    return backup + " (3B, made " + madeAt(backup, "old")
        + ") holds what the output file held before a job that did not finish. Copy it back over the output file to "
          "restore those contents, then delete it; or just delete it.";
}

QByteArray sampleBytes(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + 7) & 0xff);
    return bytes;
}

// The input's details once the deletion after an encryption kept an input that is no longer as the job read it.
QString const kInputKeptChanged
    = "The input file has been kept: it was changed or replaced while or after the encryption read it, "
      "so the output may not hold what it holds now";
QString const kInputKeptPathRefused
    = "The input file has been kept: its path passes through another user's folder, file or link in a shared folder";
QString const kInputDeleted = "Input file has been deleted after the successfully encryption according to your options";
QString const kInputKeptOutputChanged
    = "The input file has been kept: the output file was removed or changed after the encryption";
QString const kInputKeptOutputOtherFile
    = "The input file has been kept: the output file now has another file number than the file the encryption wrote, "
      "so it is not known to be that file";
QString const kInputKeptAttributesChanged
    = "The input file has been kept: its permissions, owner, hard links or other attributes were changed after the "
      "encryption opened it";
QString const kInputKeptHeldForWriting
    = "The input file has been kept: another program has it open for writing and could still change it";
QString const kInputKeptOutputHeldForWriting
    = "The input file has been kept: another program has the output file open for writing and could still change it";
QString const kInputKeptOpenedForWriting
    = "The input file has been kept: another program opened it for writing after the encryption opened it, so the "
      "output may not hold what it holds now";
QString const kInputKeptOutputOpenedForWriting
    = "The input file has been kept: another program opened the output file for writing after the encryption, so it "
      "may not hold what the encryption wrote";
QString const kInputKeptNotWatched
    = "The input file has been kept: the input or the output file could not be watched for changes by other programs "
      "(the system's limit on file watches may have been reached)";

// Bytes written over the start of a file, in place, as many as they replace, as a tag editor writes; the file's
// modification time put back afterwards where asked, as such editors offer.
QByteArray const kOverwrite = "0123456789";
bool overwriteStart(QString const& path, bool putTimeBack)
{
    QByteArray const name = QFile::encodeName(path);
    struct stat before = {};
    if (::stat(name.constData(), &before) != 0)
        return false;
    nimbral::io::CUniqueFd const file(::open(name.constData(), O_WRONLY | O_CLOEXEC));
    if (!file || ::pwrite(file.get(), kOverwrite.constData(), kOverwrite.size(), 0) != kOverwrite.size())
        return false;
    timespec const times[2] = {before.st_atim, before.st_mtim};
    return !putTimeBack || ::futimens(file.get(), times) == 0;
}

// contents with their start overwritten as overwriteStart does it.
QByteArray overwritten(QByteArray contents)
{
    return contents.replace(0, kOverwrite.size(), kOverwrite);
}

// A new version saved as editors save it: written beside the file, then renamed over it.
QByteArray const kNewVersion = "new version, saved over the old one\n";
bool saveNewVersion(QString const& path)
{
    writeAll(path + ".new", kNewVersion);
    return ::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()) == 0;
}

// A paragraph added at the end of the same file.
QByteArray const kParagraph = "\nA paragraph added later.\n";
bool appendParagraph(QString const& path)
{
    // A read-only file is made writable for the moment, as a user would to add to it.
    QByteArray const name = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0 || ::chmod(name.constData(), info.st_mode | S_IWUSR) != 0)
        return false;
    QFile file(path);
    bool const added = file.open(QIODevice::Append) && file.write(kParagraph) == kParagraph.size();
    file.close();
    return ::chmod(name.constData(), info.st_mode & 07777) == 0 && added;
}

// Waits for the next second of the clock that file systems stamp files by to begin.
void startOfASecond()
{
    timespec now = {};
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0)
        ::usleep(useconds_t((1000000000L - now.tv_nsec) / 1000 + 1000));
}

// Makes the change a row names to path: "replaced ..." (a new version saved over it), "appended ...", "time put back
// ..." (overwriteStart, the time put back), "mode changed ..." (to 0600), "hard link made ..." (a second name beside
// it), "output removed ...", "output replaced ..." (another file renamed over it, as another job puts its output in
// place), "output rewritten ..." (overwriteStart) or "output numbered anew ..." (the program's stat calls answer
// another inode number for it from now on, as a FUSE file system without use_ino does under each new name; until
// qvtest::giveInodeNumber sets them back).
bool makeFileChange(QString const& change, QString const& path)
{
    if (change.startsWith("output numbered anew")) {
        struct stat info = {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return false;
        qvtest::giveInodeNumber(info.st_dev, info.st_ino, info.st_ino + 1000000);
        return true;
    }
    if (change.startsWith("replaced"))
        return saveNewVersion(path);
    if (change.startsWith("mode changed"))
        return ::chmod(QFile::encodeName(path).constData(), 0600) == 0;
    if (change.startsWith("hard link made"))
        return ::link(QFile::encodeName(path).constData(), QFile::encodeName(path + ".second").constData()) == 0;
    if (change.startsWith("appended"))
        return appendParagraph(path);
    if (change.startsWith("time put back"))
        return overwriteStart(path, true);
    if (change.startsWith("output removed"))
        return QFile::remove(path);
    if (change.startsWith("output replaced")) {
        writeAll(path + ".other", "another job's output");
        return ::rename(QFile::encodeName(path + ".other").constData(), QFile::encodeName(path).constData()) == 0;
    }
    // Opened for writing and closed again, nothing written: as touch -a, or a program that opens files read-write.
    if (change.contains("opened for writing"))
        return ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC)) == 0;
    return change.startsWith("output rewritten") && overwriteStart(path, false);
}

// The input's details once the deletion after an encryption kept the input for the change a row names
// (makeFileChange, CWriterHolding).
QString keptFor(QString const& change)
{
    if (change.startsWith("watches refused"))
        return kInputKeptNotWatched;
    if (change.startsWith("output opened"))
        return kInputKeptOutputOpenedForWriting;
    if (change.startsWith("opened"))
        return kInputKeptOpenedForWriting;
    if (change.startsWith("output held") || change.startsWith("output under a write lease"))
        return kInputKeptOutputHeldForWriting;
    if (change.startsWith("output numbered anew"))
        return kInputKeptOutputOtherFile;
    if (change.contains("write lease"))
        return kInputKeptHeldForWriting;
    if (change.startsWith("output"))
        return kInputKeptOutputChanged;
    if (change.contains("for writing"))
        return kInputKeptHeldForWriting;
    if (change.startsWith("mode changed") || change.startsWith("hard link made"))
        return kInputKeptAttributesChanged;
    return kInputKeptChanged;
}

// Another program that holds a file for writing while this lives, as a row names it: "... held for writing ..." (a
// descriptor open for writing), "mapped for writing ..." (mapped shared and writable, its descriptor closed at once)
// or "... under a write lease ..." (open for reading and writing under a write lease, as a file server holds its
// clients' files; asked to let go, it does not, until the kernel takes the lease after its break time). It writes
// nothing: it could, at any moment.
class CWriterHolding
{
public:
    CWriterHolding() = default;
    ~CWriterHolding() { stop(); }

    // Ends it: any open of a file under its write lease waits until then.
    void stop()
    {
        if (m_id > 0)
            qvtest::killChild(m_id);
        m_id = -1;
    }
    CWriterHolding(CWriterHolding const&) = delete;
    CWriterHolding& operator=(CWriterHolding const&) = delete;

    // Starts it on path; false where it could not take hold.
    bool start(QString const& way, QString const& path)
    {
        QByteArray const name = QFile::encodeName(path);
        bool const mapping = way.startsWith("mapped");
        // The mapping is made in the child's copy of this object, which lives as long as the child.
        bool const leasing = way.contains("write lease");
        m_id = qvtest::startHolder([&] {
            if (mapping)
                return m_mapped.mapShared(name.constData());
            if (!leasing)
                return ::open(name.constData(), O_WRONLY) >= 0;
            std::signal(SIGIO, SIG_IGN);
            int const fd = ::open(name.constData(), O_RDWR);
            return fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
        });
        return m_id > 0;
    }

private:
    qvtest::MappedFile m_mapped;
    pid_t m_id = -1;
};

// Bytes another program writes into an output, over as many as they replace, at kIntoOutputAt.
QByteArray const kIntoOutput = "written by other";
constexpr off_t kIntoOutputAt = 200;

// Another program that acts on the output the moment its name appears: it watches the output's folder (inotify, a name
// made or moved in) and at once opens the output by that name and writes kIntoOutput into it at kIntoOutputAt, or
// only reads as many bytes there. It watches from its making, for a minute at most.
class COutputAppearanceWatcher
{
public:
    // What it did: whether it acted at all, the output's state just before and just after, and the bytes it wrote or
    // read.
    struct SActed
    {
        bool acted = false;
        struct stat before
        {
        };
        struct stat after
        {
        };
        QByteArray bytes;
    };

    COutputAppearanceWatcher(QString const& output, bool writes)
        : m_events(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
        , m_path(QFile::encodeName(output))
        , m_name(QFile::encodeName(QFileInfo(output).fileName()))
        , m_writes(writes)
        , m_acted(m_done.get_future().share())
    {
        QByteArray const folder = QFile::encodeName(QFileInfo(output).path());
        if (m_events && ::inotify_add_watch(m_events.get(), folder.constData(), IN_CREATE | IN_MOVED_TO) >= 0)
            m_thread = std::thread([this] { watch(); });
        else
            m_done.set_value(SActed());
    }
    ~COutputAppearanceWatcher()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    COutputAppearanceWatcher(COutputAppearanceWatcher const&) = delete;
    COutputAppearanceWatcher& operator=(COutputAppearanceWatcher const&) = delete;

    // What it did, waited for at most deadline: nothing acted where it had not acted by then.
    SActed acted(std::chrono::milliseconds deadline) const
    {
        return m_acted.wait_for(deadline) == std::future_status::ready ? m_acted.get() : SActed();
    }

private:
    void watch()
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!m_stop && std::chrono::steady_clock::now() < end) {
            pollfd ready{m_events.get(), POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            alignas(inotify_event) char buffer[4096];
            ssize_t const got = ::read(m_events.get(), buffer, sizeof buffer);
            for (char* at = buffer; got > 0 && at < buffer + got;) {
                auto const* event = reinterpret_cast<inotify_event const*>(at);
                if (event->len > 0 && m_name == event->name) {
                    m_done.set_value(act());
                    return;
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        m_done.set_value(SActed());
    }

    SActed act() const
    {
        SActed acted;
        nimbral::io::CUniqueFd const file(::open(m_path.constData(), (m_writes ? O_WRONLY : O_RDONLY) | O_CLOEXEC));
        if (!file || ::fstat(file.get(), &acted.before) != 0)
            return acted;
        acted.bytes = m_writes ? kIntoOutput : QByteArray(kIntoOutput.size(), '\0');
        ssize_t const done = m_writes
            ? ::pwrite(file.get(), acted.bytes.constData(), std::size_t(acted.bytes.size()), kIntoOutputAt)
            : ::pread(file.get(), acted.bytes.data(), std::size_t(acted.bytes.size()), kIntoOutputAt);
        acted.acted = done == acted.bytes.size() && ::fstat(file.get(), &acted.after) == 0;
        return acted;
    }

    nimbral::io::CUniqueFd const m_events;
    QByteArray const m_path;
    QByteArray const m_name;
    bool const m_writes;
    std::promise<SActed> m_done;
    std::shared_future<SActed> const m_acted;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// An 8 MiB ext4 image whose times count whole seconds (128-byte inodes), in a temporary folder of its own: a file
// written again within the second it was last changed in keeps its size and every time. It is mounted only in a forked
// child with a mount namespace of its own (run), so nothing outside the test sees it, and it goes with the child.
class CWholeSecondImage
{
public:
    CWholeSecondImage()
        : m_base(QDir::tempPath() + "/qv-ext4-XXXXXX")
    { }

    // Makes the image and the folder it is mounted at; false where it could not.
    bool make()
    {
        QFile made(m_base.filePath("ext4.img"));
        if (!m_base.isValid() || !QDir().mkpath(mounted()) || !made.open(QIODevice::WriteOnly) || !made.resize(8 << 20))
            return false;
        made.close();
        QProcess mkfs;
        mkfs.start("mkfs.ext4", {"-q", "-F", "-I", "128", made.fileName()});
        return mkfs.waitForFinished() && mkfs.exitStatus() == QProcess::NormalExit && mkfs.exitCode() == 0;
    }

    QString mounted() const { return m_base.filePath("mnt"); }

    // Runs fn in a forked child that has mounted the image at mounted(): fn's text, or, where this system mounts no
    // image here, a text that mountsNone tells.
    std::string run(std::function<std::string()> const& fn) const
    {
        QString const image = m_base.filePath("ext4.img");
        QString const at = mounted();
        return qvtest::runInChild([&]() -> std::string {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return "no mount namespace";
            QProcess mount;
            mount.start("mount", {"-o", "loop", image, at});
            if (!mount.waitForFinished() || mount.exitCode() != 0)
                return "no loop mount: " + mount.readAllStandardError().toStdString();
            return fn();
        }).text;
    }

    static bool mountsNone(std::string const& answer)
    {
        return answer.rfind("no loop mount", 0) == 0 || answer == "no mount namespace";
    }

private:
    QTemporaryDir m_base;
};

// The lines logged at the Error level while it lives, as "<level> <tag>: <text>".
class CLoggedErrors : public qvtest::CapturedLog
{
public:
    CLoggedErrors()
        : CapturedLog(nimbral::logger::ELogLevel::Error)
    { }
    QStringList lines()
    {
        QStringList lines;
        for (std::string const& line : CapturedLog::lines())
            lines << QString::fromStdString(line);
        return lines;
    }
};

// The window with its modal questions answered by the test instead of shown.
class CTestWindow : public CMainWindow
{
public:
    using PasswordTurn = std::function<EPasswordAnswer(SSecretAsk&)>;
    using KeyTurn = std::function<EKeyAndIvAnswer(SSecretAsk&)>;

    std::deque<PasswordTurn> passwordTurns;
    std::deque<KeyTurn> keyTurns;
    QString openAnswer;
    QString saveAnswer;
    bool yesNoAnswer = false;
    QString yesNoText;
    int openAsked = 0;
    int saveAsked = 0;
    int yesNoAsked = 0;
    int passwordAsked = 0;
    int finished = 0;
    // The window's own dialogs instead of the fixed answers, for a test that plays the user's part in them.
    bool realFileDialogs = false;
    bool realSecretDialogs = false;
    SSecretAsk lastAsk;

    CTestWindow()
    {
        // Queued behind the window's own slot for the same signal, so it counts handled ends.
        connect(
            m_msgDispatcher, &CMsgDispatcher::notifyEncryptFinished, this, [this] { ++finished; },
            Qt::QueuedConnection);
    }

    static PasswordTurn password(std::string text, bool rewrite = false)
    {
        return [text, rewrite](SSecretAsk& ask) {
            ask.password = text;
            ask.rewrite = rewrite;
            return EPasswordAnswer::Password;
        };
    }

    using SSecretAskRef = SSecretAsk&;
    static EPasswordAnswer switchToKey(SSecretAsk&) { return EPasswordAnswer::SwitchToKeyAndIv; }
    static EKeyAndIvAnswer keyAnswer() { return EKeyAndIvAnswer::KeyAndIv; }
    static EKeyAndIvAnswer backToPassword() { return EKeyAndIvAnswer::SwitchToPassword; }
    static EPasswordAnswer cancel(SSecretAsk&) { return EPasswordAnswer::Cancelled; }

    SAlg selectedAlg() const { return m_selectAlgFrame->selectedCryptoAlg(); }
    void pressKey(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        keyPressEvent(&event);
    }
    bool stopRequested()
    {
        std::lock_guard<nimbral::sync::Locker> guard(m_stopLock);
        return m_stopRequested;
    }
    void setJobProgress(SAlg alg, float percent, std::uint64_t processed)
    {
        m_encryptData.with([&](thisapp::SEncryptData& job) {
            job.alg = alg;
            job.progressPercent = percent;
            job.processedBytes = processed;
        });
    }

    // The job driver's reports of a wait for a lock on the output, as the window heard them.
    void onOutputWaiting(thisapp::ELockHolder holder) override
    {
        ++waitsTold;
        CMainWindow::onOutputWaiting(holder);
    }
    std::atomic<int> waitsTold{0};

    // What a case does to the files while the job runs (on the worker thread, once the job has opened its input),
    // and while the question before the input's deletion is open.
    std::function<void()> atJobStart;
    std::function<void()> whileAsked;
    void onEncryptStarted(long long userData) override
    {
        if (atJobStart)
            atJobStart();
        CMainWindow::onEncryptStarted(userData);
    }

    Ui_CMainWindow& ui() { return *m_ui; }
    CProgressBarFrame& progress() { return *m_progressBarFrame; }
    QLabel& messageLine() { return *m_progressBarFrame->findChild<QLabel*>("labelMessage"); }
    thisapp::SEncryptData job() const { return m_encryptData.get(); }
    nimbral::sync::ILockable& jobLock() { return m_encryptData; }
    bool running() { return m_thread.isRunning(); }
    void selectAlg(SAlg alg) { m_selectAlgFrame->setSelectedCryptoAlg(alg); }

    // The pause after an edit of the output field, before the window looks beside the output, lasts until
    // endLookPause().
    void holdLook() { m_sideFilesTimer->setInterval(std::numeric_limits<int>::max()); }
    // A look still to come after the pause runs now.
    void endLookPause()
    {
        if (!m_sideFilesTimer->isActive())
            return;
        m_sideFilesTimer->stop();
        QVERIFY(QMetaObject::invokeMethod(m_sideFilesTimer, "timeout"));
    }

    void encrypt() { m_ui->actionEncryption_Encrypt->trigger(); }
    void decrypt() { m_ui->actionEncryption_Decrypt->trigger(); }
    void stop() { m_ui->actionEncryption_Stop->trigger(); }

protected:
    QString askOpenFileName(QString const& title) override
    {
        ++openAsked;
        return realFileDialogs ? CMainWindow::askOpenFileName(title) : openAnswer;
    }
    QString askSaveFileName(QString const& title) override
    {
        ++saveAsked;
        return realFileDialogs ? CMainWindow::askSaveFileName(title) : saveAnswer;
    }
    bool askYesNo(QString const&, QString const& text) override
    {
        ++yesNoAsked;
        yesNoText = text;
        if (whileAsked)
            whileAsked();
        return yesNoAnswer;
    }
    EPasswordAnswer askPassword(SSecretAsk& ask) override
    {
        ++passwordAsked;
        if (realSecretDialogs)
            return CMainWindow::askPassword(ask);
        lastAsk = ask;
        if (passwordTurns.empty())
            return EPasswordAnswer::Cancelled;
        PasswordTurn turn = passwordTurns.front();
        passwordTurns.pop_front();
        return turn(ask);
    }
    EKeyAndIvAnswer askKeyAndIv(SSecretAsk& ask) override
    {
        if (realSecretDialogs)
            return CMainWindow::askKeyAndIv(ask);
        lastAsk = ask;
        if (keyTurns.empty())
            return EKeyAndIvAnswer::Cancelled;
        KeyTurn turn = keyTurns.front();
        keyTurns.pop_front();
        return turn(ask);
    }
};

QColor messageColour(CTestWindow& window)
{
    return window.messageLine().palette().color(QPalette::Active, QPalette::Text);
}

// Plays the user's part in the modal dialogs the window opens: each step runs on the next dialog that opens, and a
// dialog its step left open is rejected, so every exec() returns.
class CDialogScript : public QObject
{
public:
    using Step = std::function<void(QDialog&)>;

    explicit CDialogScript(std::initializer_list<Step> steps)
        : CDialogScript(std::deque<Step>(steps))
    { }
    explicit CDialogScript(std::deque<Step> steps)
        : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, &CDialogScript::poll);
        m_timer.start(10);
    }
    bool done() const { return m_steps.empty() && m_current.isNull(); }

private:
    void poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog == m_current || m_steps.empty())
            return;
        m_current = dialog;
        Step const step = m_steps.front();
        m_steps.pop_front();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        step(*dialog);
        if (!m_current.isNull() && m_current->isVisible())
            m_current->reject();
    }

    std::deque<Step> m_steps;
    QPointer<QDialog> m_current;
    QTimer m_timer;
};

using dialogtest::child;
using dialogtest::toggle;

void clickOk(QDialog& dialog)
{
    QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
}

// Types into whatever holds the keyboard focus, as a user does.
void typeIntoFocus(QString const& text)
{
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QTest::keyClicks(focus, text);
}

void pressOnFocus(Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QTest::keyClick(focus, key);
}

// Stands in for a window manager, which exposes a new window only after it has placed it, a moment after the program
// showed it: holds back the window's first expose, and after a while moves the window and exposes it.
class CPlaceBeforeExposing : public QObject
{
public:
    CPlaceBeforeExposing(QWidget& window, QPoint place)
        : m_window(window)
        , m_place(place)
    {
        // Installed after the window's own watchers, so it sees the expose first.
        window.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || m_placed)
            return QObject::eventFilter(watched, event);
        m_placed = true;
        QTimer::singleShot(50, this, [this] {
            m_window.move(m_place);
            QExposeEvent expose(QRegion(QRect(QPoint(), m_window.size())));
            QCoreApplication::sendEvent(m_window.windowHandle(), &expose);
        });
        return true;
    }

private:
    QWidget& m_window;
    QPoint m_place;
    bool m_placed = false;
};

} // namespace

Q_DECLARE_METATYPE(MessagePrinter)

// The job through the window's own code path: preparation, the worker, the dispatcher and the completion slots.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
    }

    void init()
    {
        QVERIFY(m_dir.isValid());
        m_files.reset(new QTemporaryDir());
        QVERIFY(m_files->isValid());
        QFile::remove(CAppSettings().fileName());
    }

    void roundTripThroughTheWindow()
    {
        QByteArray const plain = sampleBytes(100000);
        QString const input = path("plain.txt");
        QString const encrypted = path("plain.txt.enc");
        QString const decrypted = path("plain.txt.dec");
        writeAll(input, plain);

        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Twofish256});
        window.ui().lineEditInput->setText("  " + input + " ");
        window.ui().lineEditOutput->setText(encrypted);
        window.passwordTurns.push_back(CTestWindow::password(" pass word "));
        window.encrypt();
        waitForEnd(window);

        QCOMPARE(window.messageLine().text(), QString("File was encrypted successfully"));
        QCOMPARE(messageColour(window), thisapp::colorSuccessText);
        QCOMPARE(window.ui().labelOutputFileCaption->text(), QString("Output file (Twofish-256)"));
        QCOMPARE(window.openAsked + window.saveAsked, 0);
        QVERIFY(window.lastAsk.encrypt);
        QVERIFY(window.lastAsk.requireConfirm);
        // 56-byte header and the data, padded to the 16-byte block.
        QCOMPARE(QFileInfo(encrypted).size(), qint64((56 + 100000 + 15) / 16 * 16));
        QVERIFY(readAll(encrypted).indexOf(plain.left(64)) < 0);
        thisapp::SEncryptData job = window.job();
        QVERIFY(job.password.empty());
        QVERIFY(job.key.empty() && job.iv.empty());
        QVERIFY(window.ui().actionEncryption_Encrypt->isEnabled());
        QVERIFY(window.ui().lineEditInput->isEnabled());

        window.ui().lineEditInput->setText(encrypted);
        window.ui().lineEditOutput->setText(decrypted);
        window.passwordTurns.push_back(CTestWindow::password(" pass word "));
        window.decrypt();
        waitForEnd(window);
        QCOMPARE(window.messageLine().text(), QString("File was decrypted successfully"));
        QVERIFY(!window.lastAsk.encrypt);
        QCOMPARE(readAll(decrypted), plain);
        QVERIFY(window.job().password.empty());
    }

    void wrongPasswordIsReportedWithItsCode()
    {
        QString const input = path("a.txt");
        writeAll(input, sampleBytes(5000));
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        runJob(window, true, input, path("a.enc"), "right");
        runJob(window, false, path("a.enc"), path("a.dec"), "wrong");

        QCOMPARE(window.messageLine().text(),
            QString("Wrong password or algorithm, or the file is damaged (error: 5/4003)"));
        QCOMPARE(messageColour(window), thisapp::colorErrorText);
        QCOMPARE(window.ui().labelOutputFileCaption->text(), QString("Output file"));
        // The output did not exist before the job, and a failed job leaves none.
        QVERIFY(!QFile::exists(path("a.dec")));
    }

    // A typo in the password must not cost the file that the rewrite choice would have replaced.
    void wrongPasswordWithRewriteKeepsTheOldOutput()
    {
        QString const input = path("b.txt");
        QString const output = path("b.dec");
        writeAll(input, sampleBytes(5000));
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        runJob(window, true, input, path("b.enc"), "right");
        writeAll(output, "precious");

        window.ui().lineEditInput->setText(path("b.enc"));
        window.ui().lineEditOutput->setText(output);
        window.passwordTurns.push_back(CTestWindow::password("wrong", true));
        window.decrypt();
        waitForEnd(window);

        QVERIFY(window.messageLine().text().endsWith("(error: 5/4003)"));
        QCOMPARE(readAll(output), QByteArray("precious"));
        QCOMPARE(QDir(m_files->path()).entryList(QDir::Files), QStringList({"b.dec", "b.enc", "b.txt"}));
        QVERIFY(window.ui().textEditOutputFileDetails->toPlainText().startsWith("File size: 8B\n"));
    }

    void refusesWhileAJobRunsAndStops()
    {
        QString const input = path("big.bin");
        QString const output = path("big.enc");
        writeAll(input, sampleBytes(200000));
        CTestWindow window;
        prepareAes256Job(window, input, output, CTestWindow::password("pw"));
        {
            // The worker waits for the job record, so the job is running but cannot have begun its engine.
            std::lock_guard<nimbral::sync::ILockable> hold(window.jobLock());
            window.encrypt();
            QVERIFY(window.running());
            window.decrypt();
            QCOMPARE(window.passwordAsked, 1);
            QCOMPARE(window.messageLine().text(), QString("Encryption/Decryption already running."));
            window.stop();
        }
        waitForEnd(window);
        QCOMPARE(window.messageLine().text(), QString("File encryption was canceled"));
        QCOMPARE(messageColour(window), thisapp::colorErrorText);
        QVERIFY(window.job().stopped);
        QVERIFY(!QFile::exists(output));
        QVERIFY(QFile::exists(input));
    }

    void stopKeepsTheOutputItWouldHaveReplaced()
    {
        QString const input = path("in.bin");
        QString const output = path("out.enc");
        writeAll(input, sampleBytes(50000));
        writeAll(output, "old");
        CTestWindow window;
        prepareAes256Job(window, input, output, CTestWindow::password("pw", true));
        {
            std::lock_guard<nimbral::sync::ILockable> hold(window.jobLock());
            window.encrypt();
            window.stop();
        }
        waitForEnd(window);
        QCOMPARE(readAll(output), QByteArray("old"));
        QVERIFY(window.ui().textEditOutputFileDetails->toPlainText().startsWith("File size: 3B\n"));
    }

    void failedJobLeavesAFileItDidNotWrite()
    {
        // The input vanishes after the preparation: the job fails before it opens its output, and a file put at the
        // output path meanwhile stays as it is.
        QString const input = path("gone.bin");
        QString const output = path("gone.enc");
        writeAll(input, sampleBytes(1000));
        writeAll(output, "old");
        CTestWindow window;
        prepareAes256Job(window, input, output, CTestWindow::password("pw", true));
        CLoggedErrors logged;
        {
            std::lock_guard<nimbral::sync::ILockable> hold(window.jobLock());
            window.encrypt();
            QCOMPARE(readAll(output), QByteArray("old"));
            QVERIFY(QFile::remove(input));
            writeAll(output, "someone else's");
        }
        waitForEnd(window);
        QVERIFY(window.job().result.isSet());
        QVERIFY(window.messageLine().text().contains("(error: 3/2)"));
        // The window's log line carries the codes alone, without the system's words for them.
        QVERIFY2(logged.lines().contains("2 mainwindow: Failed to encrypt/decrypt. Error: 3/2"),
            qPrintable(logged.lines().join('\n')));
        QCOMPARE(readAll(output), QByteArray("someone else's"));
    }

    // A failure with two pairs of codes: the output's folder became a file after the preparation, so the job cannot
    // reach its output. The log line and the message carry both pairs.
    void failedJobLogsBothPairsOfItsResult()
    {
        QString const input = path("in.bin");
        QString const output = path("sub/out.enc");
        writeAll(input, sampleBytes(1000));
        CTestWindow window;
        prepareAes256Job(window, input, output, CTestWindow::password("pw", true));
        CLoggedErrors logged;
        {
            std::lock_guard<nimbral::sync::ILockable> hold(window.jobLock());
            window.encrypt();
            QVERIFY(QDir(path("sub")).removeRecursively());
            writeAll(path("sub"), "a file where the folder was");
        }
        waitForEnd(window);
        QVERIFY(window.messageLine().text().endsWith("(error: 5/216,3/20)"));
        QVERIFY2(logged.lines().contains("2 mainwindow: Failed to encrypt/decrypt. Error: 5/216,3/20"),
            qPrintable(logged.lines().join('\n')));
    }

    // The dialog is told the output is in the way and asked with the stored choice; a choice that is still off when
    // it closes is refused before the job, by the same check the job runs.
    void existingOutputIsKeptWithoutRewrite()
    {
        QString const input = path("in.txt");
        QString const output = path("in.txt.enc");
        writeAll(input, sampleBytes(100));
        writeAll(output, "precious");
        CTestWindow window;
        prepareAes256Job(window, input, output, CTestWindow::password("pw"));
        window.encrypt();
        QVERIFY(!window.running());
        QCOMPARE(window.passwordAsked, 1);
        QVERIFY(window.lastAsk.outputExists);
        QVERIFY(!window.lastAsk.rewrite);
        QCOMPARE(window.messageLine().text(),
            QString("Output file already exists! A 'not rewrite' option has been selected."));
        QCOMPARE(messageColour(window), thisapp::colorErrorText);
        QCOMPARE(readAll(output), QByteArray("precious"));

        storeRewrite(true);
        prepareAes256Job(window, input, path("new.enc"), CTestWindow::password("pw"));
        window.encrypt();
        waitForEnd(window);
        QVERIFY(!window.lastAsk.outputExists);
        QVERIFY(window.lastAsk.rewrite);
    }

    void existingOutputIsReplacedThroughTheTick_data()
    {
        QTest::addColumn<bool>("keyMode");
        QTest::addColumn<bool>("stored"); // the stored rewrite option
        QTest::newRow("password") << false << false;
        QTest::newRow("key and IV") << true << false;
        QTest::newRow("stored option") << false << true;
    }

    // The stored choice only sets the tick: with it off the dialog opens anyway, says how to replace the file and
    // keeps it until the tick is set; the job then replaces the file.
    void existingOutputIsReplacedThroughTheTick()
    {
        QFETCH(bool, keyMode);
        QFETCH(bool, stored);
        QString const inTheWay
            = QStringLiteral("Output file already exists! A 'not rewrite' option has been selected.");
        QByteArray const plain = sampleBytes(3000);
        writeAll(path("r.txt"), plain);
        writeAll(path("r.enc"), "precious");
        storeRewrite(stored);
        std::vector<std::uint8_t> const key(32, 0xaa);
        std::vector<std::uint8_t> const iv(16, 0xbb);
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        window.realSecretDialogs = true;

        bool tickedAtStart = true;
        QString shownAtStart;
        QString shownAfterOk;
        bool stayedOpen = false;
        QByteArray whileOpen;
        auto replaceThroughTheTick = [&](QDialog& dialog) {
            auto* rewrite = child<QCheckBox>(dialog, "checkBoxRewrite");
            auto* msg = child<QLabel>(dialog, "labelMsg");
            tickedAtStart = rewrite->isChecked();
            if (keyMode) {
                child<QPlainTextEdit>(dialog, "plainTextEditIv")->setPlainText(QString(2 * 16, 'b'));
                child<QPlainTextEdit>(dialog, "plainTextEditKey")->setPlainText(QString(2 * 32, 'a'));
            } else {
                typeIntoFocus("pw");
                pressOnFocus(Qt::Key_Tab);
                typeIntoFocus("pw");
            }
            shownAtStart = msg->text().trimmed();
            if (!stored) {
                clickOk(dialog);
                stayedOpen = dialog.isVisible();
                shownAfterOk = msg->text().trimmed();
                whileOpen = readAll(path("r.enc"));
                toggle(rewrite);
            }
            clickOk(dialog);
        };
        auto toKeyDialog = [](QDialog& dialog) { emit child<QLabel>(dialog, "labelAdvancedMode")->linkActivated("#"); };
        std::deque<CDialogScript::Step> steps{replaceThroughTheTick};
        if (keyMode)
            steps.push_front(toKeyDialog);
        CDialogScript script(steps);
        window.ui().lineEditInput->setText(path("r.txt"));
        window.ui().lineEditOutput->setText(path("r.enc"));
        window.encrypt();
        QVERIFY(script.done());
        waitForEnd(window);

        QCOMPARE(tickedAtStart, stored);
        if (!stored) {
            QCOMPARE(shownAtStart, inTheWay);
            QVERIFY(stayedOpen);
            QCOMPARE(shownAfterOk, inTheWay);
            QCOMPARE(whileOpen, QByteArray("precious"));
        } else {
            QCOMPARE(shownAtStart, QString());
        }
        QCOMPARE(window.messageLine().text(), QString("File was encrypted successfully"));
        window.realSecretDialogs = false;
        if (keyMode)
            decryptWithKey(window, path("r.enc"), path("r.dec"), key, iv);
        else
            runJob(window, false, path("r.enc"), path("r.dec"), "pw");
        QCOMPARE(readAll(path("r.dec")), plain);
    }

    // A file under an empty password opens for anyone: the dialog refuses to make one, and still opens one made
    // before.
    void emptyPasswordOnlyForDecryption()
    {
        QByteArray const plain = sampleBytes(1000);
        writeAll(path("e.txt"), plain);
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        runJob(window, true, path("e.txt"), path("e.enc"), "");
        window.realSecretDialogs = true;

        bool stayedOpen = false;
        QString refused;
        CDialogScript encrypting{[&](QDialog& dialog) {
            clickOk(dialog);
            stayedOpen = dialog.isVisible();
            refused = child<QLabel>(dialog, "labelMsg")->text();
        }};
        window.ui().lineEditOutput->setText(path("e2.enc"));
        window.encrypt();
        QVERIFY(encrypting.done());
        QVERIFY(stayedOpen);
        QCOMPARE(refused, QString("An empty password would let anyone open the file; enter a password"));
        QCOMPARE(window.messageLine().text(), QString("Password not defined"));
        QVERIFY(!QFile::exists(path("e2.enc")));

        CDialogScript decrypting{[](QDialog& dialog) { clickOk(dialog); }};
        window.ui().lineEditInput->setText(path("e.enc"));
        window.ui().lineEditOutput->setText(path("e.dec"));
        window.decrypt();
        QVERIFY(decrypting.done());
        waitForEnd(window);
        QCOMPARE(readAll(path("e.dec")), plain);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("inputName");
        QTest::addColumn<QString>("outputName");
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<int>("turns"); // 0 cancel, 1 password, 2 key mode with a 3-byte IV, 3 input removed meanwhile
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("secretAsked");

        QTest::newRow("no input") << ""
                                  << "o" << true << 1 << "File to encrypt is not defined." << false;
        QTest::newRow("no input, decrypt") << ""
                                           << "o" << false << 1 << "File to decrypt is not defined." << false;
        QTest::newRow("missing input") << "missing"
                                       << "o" << true << 1 << "File to encrypt is not found." << false;
        QTest::newRow("missing input, decrypt") << "missing"
                                                << "o" << false << 1 << "File to decrypt is not found." << false;
        // Told before the output is asked for.
        QTest::newRow("missing input, no output") << "missing"
                                                  << "" << true << 1 << "File to encrypt is not found." << false;
        QTest::newRow("missing folder of the input") << "nowhere/missing"
                                                     << "o" << false << 1 << "File to decrypt is not found." << false;
        QTest::newRow("no output") << "in"
                                   << "" << true << 1 << "Output file is not defined." << false;
        QTest::newRow("same file") << "in"
                                   << "in" << true << 1 << "Output file name matches the name of the input file"
                                   << false;
        // The output's refusals speak of the output, and come before the secret.
        QString const underAFile
            = "The output file cannot be written (error: 5/216,3/" + QString::number(ENOTDIR) + ")";
        QTest::newRow("output under a file") << "in"
                                             << "in/o" << false << 1 << underAFile << false;
        QTest::newRow("output path ending in a slash")
            << "in"
            << "o/" << true << 1 << "The output path ends with a slash and names a folder, not a file (error: 5/217)"
            << false;
        QTest::newRow("password cancelled") << "in"
                                            << "o" << true << 0 << "Password not defined" << true;
        QTest::newRow("short IV") << "in"
                                  << "o" << true << 2 << "Invalid IV size. Entered 3 bytes" << true;
        QTest::newRow("input removed while the password is asked")
            << "in"
            << "o" << true << 3 << "File to encrypt is not found." << true;
    }

    void refusals()
    {
        QFETCH(QString, inputName);
        QFETCH(QString, outputName);
        QFETCH(bool, encrypt);
        QFETCH(int, turns);
        QFETCH(QString, message);
        QFETCH(bool, secretAsked);
        writeAll(path("in"), "data");
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        window.ui().lineEditInput->setText(inputName.isEmpty() ? QString() : path(inputName));
        window.ui().lineEditOutput->setText(outputName.isEmpty() ? QString() : path(outputName));
        if (turns == 1)
            window.passwordTurns.push_back(CTestWindow::password("pw"));
        if (turns == 3) {
            QString const input = path("in");
            window.passwordTurns.push_back([input](CTestWindow::SSecretAskRef ask) {
                QFile::remove(input);
                return CTestWindow::password("pw")(ask);
            });
        }
        if (turns == 2) {
            window.passwordTurns.push_back(
                [](CTestWindow::SSecretAskRef ask) { return CTestWindow::switchToKey(ask); });
            window.keyTurns.push_back([](CTestWindow::SSecretAskRef ask) {
                ask.key.assign(32, 1);
                ask.iv.assign(3, 2);
                return CTestWindow::keyAnswer();
            });
        }
        if (encrypt)
            window.encrypt();
        else
            window.decrypt();
        QVERIFY(!window.running());
        QCOMPARE(window.messageLine().text(), message);
        QCOMPARE(window.passwordAsked > 0, secretAsked);
        QCOMPARE(messageColour(window), thisapp::colorErrorText);
        QVERIFY(!window.progress().isHidden());
        QVERIFY(!QFile::exists(path("o")));
    }

    void outputFolderStaysWhenTheSecretIsCancelled_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::newRow("encrypt") << true;
        QTest::newRow("decrypt") << false;
    }

    // The output's missing folders are made once the output is named, before the secret is asked for, and stay.
    void outputFolderStaysWhenTheSecretIsCancelled()
    {
        QFETCH(bool, encrypt);
        writeAll(path("in"), "data");
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        window.ui().lineEditInput->setText(path("in"));
        window.ui().lineEditOutput->setText(path("new/deeper/o"));
        window.passwordTurns.push_back(CTestWindow::cancel);
        if (encrypt)
            window.encrypt();
        else
            window.decrypt();
        QCOMPARE(window.passwordAsked, 1);
        QCOMPARE(window.messageLine().text(), QString("Password not defined"));
        QVERIFY(QDir(path("new/deeper")).exists());
        QVERIFY(!QFile::exists(path("new/deeper/o")));
    }

    // On a file system that tells case apart, a name in other case is another file, not the input.
    void aNameInOtherCaseIsAnotherFile()
    {
        QByteArray const plain = sampleBytes(1000);
        writeAll(path("victim.txt"), plain);
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        runJob(window, true, path("victim.txt"), path("VICTIM.txt"), "pw");
        QCOMPARE(window.messageLine().text(), QString("File was encrypted successfully"));
        QCOMPARE(readAll(path("victim.txt")), plain);
        QVERIFY(QFile::exists(path("VICTIM.txt")));
    }

    void captionNamesTheAlgorithmForTheJobsFilesOnly_data()
    {
        QTest::addColumn<QString>("inputField");
        QTest::addColumn<QString>("outputField");
        QTest::addColumn<QString>("caption");
        QTest::newRow("the job's files") << "plain.txt"
                                         << "plain.enc"
                                         << "Output file (AES-256)";
        QTest::newRow("another output named in other case") << "plain.txt"
                                                            << "PLAIN.enc"
                                                            << "Output file";
        // The caption speaks of the output: the input field is compared as typed, letter case aside.
        QTest::newRow("the job's input named in other case") << "PLAIN.txt"
                                                             << "plain.enc"
                                                             << "Output file (AES-256)";
        QTest::newRow("another input") << "other.txt"
                                       << "plain.enc"
                                       << "Output file";
        QTest::newRow("the job's output through a link") << "plain.txt"
                                                         << "link.enc"
                                                         << "Output file (AES-256)";
    }

    // The output caption names the job's algorithm above the job's own output: named as the job named it, or by
    // another name of the same file. Output names that differ in letter case are other files here.
    void captionNamesTheAlgorithmForTheJobsFilesOnly()
    {
        QFETCH(QString, inputField);
        QFETCH(QString, outputField);
        QFETCH(QString, caption);
        writeAll(path("plain.txt"), sampleBytes(1000));
        writeAll(path("PLAIN.txt"), sampleBytes(10));
        writeAll(path("PLAIN.enc"), sampleBytes(10));
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        runJob(window, true, path("plain.txt"), path("plain.enc"), "pw");
        QCOMPARE(window.messageLine().text(), QString("File was encrypted successfully"));
        QVERIFY(QFile::link(path("plain.enc"), path("link.enc")));

        // A field that no longer names the job's file as the job named it refreshes the caption.
        window.ui().lineEditInput->setText(path(inputField));
        window.ui().lineEditOutput->setText(path(outputField));
        QCOMPARE(window.ui().labelOutputFileCaption->text(), caption);
    }

    void inputThatIsNotARegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("device") << "device";
    }

    // Refused before the password is asked for, in words a user knows.
    void inputThatIsNotARegularFile()
    {
        QFETCH(QString, kind);
        QString input = path("in");
        if (kind == "folder")
            QVERIFY(QDir().mkdir(input));
        else if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
        else
            input = "/dev/zero";
        CTestWindow window;
        prepareAes256Job(window, input, path("out"), CTestWindow::password("pw"));
        window.decrypt();
        QVERIFY(!window.running());
        QCOMPARE(window.passwordAsked, 0);
        QCOMPARE(window.messageLine().text(),
            QString("The input is a folder, a device or a pipe, not a file (error: 5/207)"));
        QVERIFY(!QFile::exists(path("out")));
    }

    // Encrypting into a device leaves nothing on the disk, so the input is not deleted after it.
    void inputIsKeptWhenTheOutputIsADevice()
    {
        {
            CAppSettings settings;
            settings.setValue(thisapp::kKeyDeleteSourceFileAfterEncryption, true);
            settings.setValue(thisapp::kKeyConfirmDeleteSourceFileAfterEncryption, false);
        }
        writeAll(path("keep.txt"), sampleBytes(100));
        CTestWindow window;
        prepareAes256Job(window, path("keep.txt"), "/dev/null", CTestWindow::password("pw", true));
        window.encrypt();
        waitForEnd(window);
        QCOMPARE(window.messageLine().text(), QString("File was encrypted successfully"));
        QVERIFY(QFile::exists(path("keep.txt")));
    }

    void keyModeRoundTripAndTheWayBack()
    {
        QByteArray const plain = sampleBytes(3000);
        writeAll(path("k.txt"), plain);
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        std::vector<std::uint8_t> const key(32, 0x11);
        std::vector<std::uint8_t> const iv(16, 0x22);
        auto giveKey = [key, iv](CTestWindow::SSecretAskRef ask) {
            ask.key = key;
            ask.iv = iv;
            return CTestWindow::keyAnswer();
        };
        window.passwordTurns.push_back(&CTestWindow::switchToKey);
        window.keyTurns.push_back(giveKey);
        window.ui().lineEditInput->setText(path("k.txt"));
        window.ui().lineEditOutput->setText(path("k.enc"));
        window.encrypt();
        waitForEnd(window);
        QCOMPARE(window.messageLine().text(), QString("File was encrypted successfully"));
        QVERIFY(!window.job().passwordMode);
        QVERIFY(window.job().key.empty());

        // Password dialog, key dialog, back to a new password dialog: the job runs with the password.
        window.passwordTurns.push_back(&CTestWindow::switchToKey);
        window.keyTurns.push_back([key](CTestWindow::SSecretAskRef ask) {
            ask.key = key;
            return CTestWindow::backToPassword();
        });
        window.passwordTurns.push_back([](CTestWindow::SSecretAskRef ask) {
            // The password typed before the link never comes back.
            return ask.password.empty() ? CTestWindow::password("pw")(ask) : CTestWindow::cancel(ask);
        });
        window.ui().lineEditOutput->setText(path("k2.enc"));
        window.encrypt();
        waitForEnd(window);
        QVERIFY(window.job().passwordMode);
        QCOMPARE(window.messageLine().text(), QString("File was encrypted successfully"));

        decryptWithKey(window, path("k.enc"), path("k.dec"), key, iv);
        QCOMPARE(readAll(path("k.dec")), plain);

        // A wrong key is blamed as a key, not as a password.
        decryptWithKey(window, path("k.enc"), path("k.bad"), std::vector<std::uint8_t>(32, 0x33), iv);
        QCOMPARE(
            window.messageLine().text(), QString("Wrong key, IV or algorithm, or the file is damaged (error: 5/4003)"));
    }

    void progressText_data()
    {
        QTest::addColumn<float>("percent");
        QTest::addColumn<QString>("text");
        // Nothing processed yet: the estimate is 0 seconds.
        QTest::newRow("three decimals") << 12.3456f << "AES-256. 12.346% processed. Remaining time: 0 seconds. ";
        QTest::newRow("full") << 100.0f << "AES-256. 100.000% processed. Remaining time: 0 seconds. ";
    }

    void progressText()
    {
        QFETCH(float, percent);
        QFETCH(QString, text);
        CTestWindow window;
        window.setJobProgress({ECryptoLib::CryptoPP, ESymAlg::Aes256}, percent, 0);
        QVERIFY(QMetaObject::invokeMethod(&window, "onUiEncryptProgressChanged"));
        QCOMPARE(window.messageLine().text(), text);
        QCOMPARE(messageColour(window), thisapp::colorInfoText);
    }

    void remainingTimeText_data()
    {
        QTest::addColumn<float>("percent");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("a quarter, 65 seconds left")
            << 25.0f << 0 << 1 << 5 << "AES-256. 25.000% processed. Remaining time: 1 minutes 5 seconds. ";
        QTest::newRow("exactly one hour")
            << 50.0f << 1 << 0 << 0 << "AES-256. 50.000% processed. Remaining time: 1 hours 0 minutes 0 seconds. ";
        QTest::newRow("3725.9 seconds") << 1.5f << 1 << 2 << 5
                                        << "AES-256. 1.500% processed. Remaining time: 1 hours 2 minutes 5 seconds. ";
        QTest::newRow("one second") << 99.99f << 0 << 0 << 1
                                    << "AES-256. 99.990% processed. Remaining time: 1 seconds. ";
        QTest::newRow("many hours, no group separator")
            << 0.001f << 1234 << 59 << 59
            << "AES-256. 0.001% processed. Remaining time: 1234 hours 59 minutes 59 seconds. ";
    }

    // The estimator's hours, minutes and seconds as the progress line writes them.
    void remainingTimeText()
    {
        QFETCH(float, percent);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(QString, text);
        CWindowMessage::SProgress progress;
        progress.algName = "AES-256";
        progress.percent = percent;
        progress.estimated = true;
        progress.hours = std::uint64_t(hours);
        progress.minutes = std::uint64_t(minutes);
        progress.seconds = std::uint64_t(seconds);
        CTestWindow window;
        window.printProgress(progress);
        QCOMPARE(window.messageLine().text(), text);
        QCOMPARE(messageColour(window), thisapp::colorInfoText);
    }

    void messageHelpersShowTheTextInTheirColour_data()
    {
        QTest::addColumn<MessagePrinter>("print");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("error") << MessagePrinter(&CMainWindow::printErrorMessage) << thisapp::colorErrorText;
        QTest::newRow("success") << MessagePrinter(&CMainWindow::printSuccessMessage) << thisapp::colorSuccessText;
        QTest::newRow("information") << MessagePrinter(&CMainWindow::printInfoMessage) << thisapp::colorInfoText;
    }

    // Each of the window's three message helpers puts the text on the line in its colour in place of a running job's
    // line: the bar goes, and the frame shows, whether it was hidden or not.
    void messageHelpersShowTheTextInTheirColour()
    {
        QFETCH(MessagePrinter, print);
        QFETCH(QColor, colour);
        CTestWindow window;
        for (bool const frameHidden : {true, false}) {
            CWindowMessage::SProgress progress;
            progress.algName = "AES-256";
            window.printProgress(progress);
            window.progress().showProgressBar(true);
            window.progress().setHidden(frameHidden);

            (window.*print)(QStringLiteral("A message."));
            QCOMPARE(window.messageLine().text(), QStringLiteral("A message."));
            QCOMPARE(messageColour(window), colour);
            QVERIFY(!window.progress().isProgressBarVisible());
            QVERIFY(!window.progress().isHidden());
        }
    }

    // Between the engine's end and the job's, the output is put in place: the line says so, with that step's share.
    void savingTheOutputShowsItsProgress()
    {
        CTestWindow window;
        window.onOutputSaving(42.5f);
        QTRY_COMPARE(window.messageLine().text(), QString("Saving the output file: 42.5%"));
        QCOMPARE(messageColour(window), thisapp::colorInfoText);
    }

    // A write in place that waits for another's lock on the output says whose, until its progress goes on.
    void aWaitForALockSaysWhose()
    {
        CTestWindow window;
        window.onOutputWaiting(thisapp::ELockHolder::AnotherProgram);
        QTRY_COMPARE(window.messageLine().text(),
            QString("Saving the output file: waiting for another program to release its lock on it"));
        window.onOutputWaiting(thisapp::ELockHolder::AnotherJob);
        QTRY_COMPARE(window.messageLine().text(),
            QString("Saving the output file: waiting for another job to finish writing it"));
        window.onOutputSaving(0.0f);
        QTRY_COMPARE(window.messageLine().text(), QString("Saving the output file: 0.0%"));
    }

    // A write in place that waits for a lock held over many of its tries (one every 50 ms) tells the window once, and
    // writes the output once the holder is gone.
    void aLongWaitForALockIsToldOnce()
    {
        QString const input = path("in.bin");
        QString const output = path("out.enc");
        writeAll(input, sampleBytes(50000));
        writeAll(output, "old");
        QCOMPARE(::link(QFile::encodeName(output).constData(), QFile::encodeName(path("other")).constData()), 0);
        struct SHolder
        {
            pid_t id;
            ~SHolder()
            {
                if (id > 0)
                    qvtest::killChild(id);
            }
        } holder{qvtest::holdLockInChild(output.toStdString(), {qvtest::ELockKind::Flock, false})};
        QVERIFY(holder.id > 0);
        CTestWindow window;
        prepareAes256Job(window, input, output, CTestWindow::password("pw", true));

        window.encrypt();
        QTRY_COMPARE_WITH_TIMEOUT(window.messageLine().text(),
            QString("Saving the output file: waiting for another program to release its lock on it"), 30000);
        QTest::qWait(500);
        qvtest::killChild(std::exchange(holder.id, -1));
        waitForEnd(window);

        QCOMPARE(window.waitsTold.load(), 1);
        QCOMPARE(window.messageLine().text(), QString("File was encrypted successfully"));
        QVERIFY(readAll(output) != QByteArray("old"));
        QCOMPARE(readAll(path("other")), readAll(output));
    }

    // What the job told of how it put its output in place (here: on a file system without file locks) is part of the
    // message at its end.
    void anOutputNoticeIsToldWithTheJobsEnd()
    {
        CTestWindow window;
        window.onOutputNotice(thisapp::EOutputNotice::NoFileLocks);
        QVERIFY(QMetaObject::invokeMethod(&window, "onUiEncryptFinished"));
        QCOMPARE(window.messageLine().text(),
            QString("File was encrypted successfully. The output file's file system has no file locks: only jobs on "
                    "this computer were kept from writing it at the same time."));
    }

    void aBackupCopyBesideTheOutputIsTold_data()
    {
        QTest::addColumn<bool>("outputExisted");
        QTest::addColumn<QString>("told");
        QString const older = "%1 (1KB 476B, made %2) holds older contents than a job that finished has since written "
                              "to the output file, and may be deleted.";
        QTest::newRow("beside the file") << true << older;
        QTest::newRow("beside a new output") << false << older;
    }

    // A backup copy beside the output is named in the job's result, with its size and when it was made, and left
    // where it is. The job that has just written the output whole makes it older contents, not something to restore:
    // in its own result, and in a window opened afterwards, once the output is chosen.
    void aBackupCopyBesideTheOutputIsTold()
    {
        QFETCH(bool, outputExisted);
        QFETCH(QString, told);
        QString const input = path("plain.txt");
        QString const output = path("out.enc");
        QString const backup = path("out.enc.quorvane-backup-abcdEFGH");
        writeAll(input, sampleBytes(1000));
        QString const made = madeAt(backup, QByteArray(1500, 'o'));
        if (outputExisted)
            writeAll(output, "older");
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        window.ui().lineEditInput->setText(input);
        window.ui().lineEditOutput->setText(output);
        window.passwordTurns.push_back(CTestWindow::password("pw", true));
        window.encrypt();
        waitForEnd(window);

        QCOMPARE(window.messageLine().text(), "File was encrypted successfully. " + told.arg(backup, made));
        QCOMPARE(messageColour(window), thisapp::colorSuccessText);
        QCOMPARE(readAll(backup), QByteArray(1500, 'o'));

        CTestWindow later;
        later.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        later.ui().lineEditInput->setText(input);
        later.ui().lineEditOutput->setText(output);
        QTRY_COMPARE(later.messageLine().text(), told.arg(backup, made));
    }

    void aLookFromBeforeAMessageLeavesIt_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("nothing") << "nothing";
        QTest::newRow("a job that succeeded") << "succeeded";
        QTest::newRow("a job that failed") << "failed";
        QTest::newRow("a refused job") << "refused";
        QTest::newRow("no secret given") << "no secret";
    }

    // An edit of the output field has the window look beside the output once the user pauses. A message shown before
    // the pause ends (a job's result, a refusal) is the answer to that edit, and stays; with none, the look tells
    // the copy it finds.
    void aLookFromBeforeAMessageLeavesIt()
    {
        QFETCH(QString, then);
        QString const input = path("plain.txt");
        QString const output = path("out.enc");
        QString const backup = path("out.enc.quorvane-backup-abcdEFGH");
        writeAll(input, sampleBytes(1000));
        writeAll(output, "older");
        QString const told = unfinishedJobsBackup(backup);
        CTestWindow window;
        window.holdLook();
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        window.ui().lineEditInput->setText(then == "refused" ? path("missing.txt") : input);
        window.ui().lineEditOutput->setText(output);
        if (then == "succeeded" || then == "failed")
            window.passwordTurns.push_back(CTestWindow::password("pw", true));
        if (then == "failed") {
            window.decrypt();
            waitForEnd(window);
        } else if (then != "nothing") {
            window.encrypt();
            if (then == "succeeded")
                waitForEnd(window);
        }
        QString const shown = window.messageLine().text();

        window.endLookPause();

        QCOMPARE(window.messageLine().text(), then == "nothing" ? told : shown);
        if (then != "nothing")
            QVERIFY2(!shown.isEmpty() && shown != told, qPrintable(shown));
    }

    void aBackupCopyIsToldWhenTheOutputIsChosen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("typed") << "typed";
        QTest::newRow("chosen") << "chosen";
        QTest::newRow("dropped") << "dropped";
        QTest::newRow("before the secret") << "before the secret";
    }

    // Old contents kept beside the output are told before a job writes the output again: once the output field
    // names it, however it came there, and by the check before the secret is asked for.
    void aBackupCopyIsToldWhenTheOutputIsChosen()
    {
        QFETCH(QString, how);
        QString const input = path("plain.txt");
        QString const output = path("out.enc");
        QString const backup = path("out.enc.quorvane-backup-abcdEFGH");
        writeAll(input, sampleBytes(1000));
        writeAll(output, "older");
        QString const told = unfinishedJobsBackup(backup);
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        window.ui().lineEditInput->setText(input);
        if (how == "typed") {
            window.ui().lineEditOutput->setText(output);
        } else if (how == "chosen") {
            window.saveAnswer = output;
            QVERIFY(QMetaObject::invokeMethod(&window, "onUiSetOutputFile"));
        } else if (how == "dropped") {
            window.onDragDropFiles(101, {QUrl::fromLocalFile(output)});
        } else {
            window.ui().lineEditOutput->setText(output);
            QTest::qWait(0);
            window.clearMessage(true);
            QString shown;
            QColor shownColour;
            window.passwordTurns.push_back([&](CTestWindow::SSecretAskRef ask) {
                shown = window.messageLine().text();
                shownColour = messageColour(window);
                return CTestWindow::cancel(ask);
            });
            window.encrypt();
            QCOMPARE(shown, told);
            // Nothing is refused: the notice is information, as it is after an edit of the field.
            QCOMPARE(shownColour, thisapp::colorInfoText);
            return;
        }
        QTRY_COMPARE(window.messageLine().text(), told);
        QCOMPARE(messageColour(window), thisapp::colorInfoText);
    }

    void lookingBesideTheOutputWritesNothing_data()
    {
        QTest::addColumn<bool>("withInput");
        QTest::newRow("an input chosen") << true;
        QTest::newRow("no input yet") << false;
    }

    // The look after an edit of the output field only looks: a hard-linked output (written in place, so the check
    // before the password opens it for writing) is not opened for writing, and nothing is made in its folder, while
    // the backup copy beside it is told, with or without an input.
    void lookingBesideTheOutputWritesNothing()
    {
        QFETCH(bool, withInput);
        QDir(m_files->path()).mkdir(QStringLiteral("watched"));
        QString const input = path("plain.txt");
        QString const output = path("watched/out.enc");
        QString const backup = path("watched/out.enc.quorvane-backup-abcdEFGH");
        writeAll(input, sampleBytes(1000));
        writeAll(output, "older");
        QCOMPARE(::link(QFile::encodeName(output).constData(), QFile::encodeName(path("other-link")).constData()), 0);
        QString const told = unfinishedJobsBackup(backup);
        nimbral::io::CUniqueFd const watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        QVERIFY(watch.valid());
        QVERIFY(::inotify_add_watch(watch.get(), QFile::encodeName(path("watched")).constData(),
                    IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MODIFY)
            >= 0);

        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        if (withInput)
            window.ui().lineEditInput->setText(input);
        window.ui().lineEditOutput->setText(output);
        QTRY_COMPARE(window.messageLine().text(), told);

        QStringList seen;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(watch.get(), buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                auto const* event = reinterpret_cast<inotify_event const*>(at);
                seen << QStringLiteral("%1 %2").arg(event->mask, 0, 16).arg(event->len > 0 ? event->name : "");
                at += sizeof(inotify_event) + event->len;
            }
        }
        QCOMPARE(seen, QStringList());
    }

    void startedJobDisablesTheWorkControls()
    {
        CTestWindow window;
        window.setJobProgress({ECryptoLib::CryptoPP, ESymAlg::Aes256}, 0, 0);
        QVERIFY(QMetaObject::invokeMethod(&window, "onUiEncryptStarted"));
        QCOMPARE(window.messageLine().text(), QString("AES-256. 0.000% processed."));
        QVERIFY(!window.progress().isHidden());
        QVERIFY(!window.ui().actionEncryption_Encrypt->isEnabled());
        QVERIFY(!window.ui().actionEncryption_SetAlgorithm->isEnabled());
        // The selector is no work control.
        QVERIFY(window.findChild<CSelectAlgFrame*>()->isEnabled());
        QVERIFY(!window.ui().lineEditOutput->isEnabled());
        QVERIFY(window.ui().actionEncryption_Stop->isEnabled());
    }

    void inputDeletionAfterEncryption_data()
    {
        QTest::addColumn<bool>("deleteInput");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("inputKept");
        // How the input names its file: "file" (its only name), "symbolic link" or "hard link".
        QTest::addColumn<QString>("named");
        // What happens to the input after the job opened it: "" (nothing), "replaced" (a new version saved over it)
        // or "appended", "during the job" or "while asked" (while the question is open); or what another program
        // does then (CWriterHolding, makeFileChange).
        QTest::addColumn<QString>("change");
        QTest::newRow("off") << false << true << true << 0 << true << "file"
                             << "";
        QTest::newRow("confirmed") << true << true << true << 1 << false << "file"
                                   << "";
        QTest::newRow("refused") << true << true << false << 1 << true << "file"
                                 << "";
        QTest::newRow("without question") << true << false << false << 0 << false << "file"
                                          << "";
        // The input named through a symbolic link to a read-only file: the link goes, the file stays as it was.
        QTest::newRow("through a link, confirmed") << true << true << true << 1 << false << "symbolic link"
                                                   << "";
        QTest::newRow("through a link, refused") << true << true << false << 1 << true << "symbolic link"
                                                 << "";
        // The input a second name of a read-only file: that name goes, the file stays under the other as it was.
        QTest::newRow("through a hard link, confirmed") << true << true << true << 1 << false << "hard link"
                                                        << "";
        QTest::newRow("through a hard link, refused") << true << true << false << 1 << true << "hard link"
                                                      << "";
        // Contents that are in no output are never deleted: the input is kept, and the details say why. A write that
        // puts the modification time back is one too.
        QTest::newRow("time put back during the job") << true << false << false << 0 << true << "file"
                                                      << "time put back during the job";
        QTest::newRow("time put back while asked") << true << true << true << 1 << true << "file"
                                                   << "time put back while asked";
        // The output is what holds the input's contents: once it is removed, replaced (by another job, say) or
        // written over in place, the input is all that holds them.
        QTest::newRow("output removed while asked") << true << true << true << 1 << true << "file"
                                                    << "output removed while asked";
        QTest::newRow("output replaced while asked") << true << true << true << 1 << true << "file"
                                                     << "output replaced while asked";
        QTest::newRow("output rewritten while asked") << true << true << true << 1 << true << "file"
                                                      << "output rewritten while asked";
        // A file system that gives the output another number than the file the job wrote (FUSE without use_ino)
        // leaves nothing to vouch that it is that file: kept, and told as it is seen, not as a changed output.
        QTest::newRow("output numbered anew while asked") << true << true << true << 1 << true << "file"
                                                          << "output numbered anew while asked";
        QTest::newRow("replaced during the job") << true << false << false << 0 << true << "file"
                                                 << "replaced during the job";
        QTest::newRow("appended during the job") << true << false << false << 0 << true << "file"
                                                 << "appended during the job";
        QTest::newRow("replaced while asked") << true << true << true << 1 << true << "file"
                                              << "replaced while asked";
        QTest::newRow("appended while asked") << true << true << true << 1 << true << "file"
                                              << "appended while asked";
        QTest::newRow("link target appended while asked") << true << true << true << 1 << true << "symbolic link"
                                                          << "appended while asked";
        // A program that holds the input open for writing, or mapped shared and writable, when the removal comes can
        // still change it, and so can one that holds the output so: the input is kept, and the details say which.
        QTest::newRow("held for writing while asked") << true << true << true << 1 << true << "file"
                                                      << "held for writing while asked";
        QTest::newRow("mapped for writing while asked") << true << true << true << 1 << true << "file"
                                                        << "mapped for writing while asked";
        QTest::newRow("output held for writing while asked") << true << true << true << 1 << true << "file"
                                                             << "output held for writing while asked";
        // A new mode or a new name leaves the contents as they were: kept all the same, and told as such.
        QTest::newRow("mode changed while asked") << true << true << true << 1 << true << "file"
                                                  << "mode changed while asked";
        QTest::newRow("hard link made while asked") << true << true << true << 1 << true << "file"
                                                    << "hard link made while asked";
        // A program that opens either file for writing and closes it without writing (touch -a) may have written
        // through a mapping: kept, and told as it was seen.
        QTest::newRow("opened for writing while asked") << true << true << true << 1 << true << "file"
                                                        << "opened for writing while asked";
        QTest::newRow("output opened for writing while asked") << true << true << true << 1 << true << "file"
                                                               << "output opened for writing while asked";
        // A program that holds either file under a write lease holds it open for writing.
        QTest::newRow("under a write lease while asked") << true << true << true << 1 << true << "file"
                                                         << "under a write lease while asked";
        QTest::newRow("output under a write lease while asked") << true << true << true << 1 << true << "file"
                                                                << "output under a write lease while asked";
        // Without a watch on the files (the user's inotify instances all in use), nothing would see a write that
        // leaves every time as it was.
        QTest::newRow("watches refused during the job") << true << true << true << 1 << true << "file"
                                                        << "watches refused during the job";
    }

    void inputDeletionAfterEncryption()
    {
        QFETCH(bool, deleteInput);
        QFETCH(bool, confirm);
        QFETCH(bool, answer);
        QFETCH(int, asked);
        QFETCH(bool, inputKept);
        QFETCH(QString, named);
        QFETCH(QString, change);
        {
            CAppSettings settings;
            settings.setValue(thisapp::kKeyDeleteSourceFileAfterEncryption, deleteInput);
            settings.setValue(thisapp::kKeyConfirmDeleteSourceFileAfterEncryption, confirm);
        }
        QString const linked = path("real/secret.txt");
        bool const throughLink = named != "file";
        if (throughLink) {
            QVERIFY(QDir().mkpath(path("real")));
            writeAll(linked, sampleBytes(100));
            QCOMPARE(::chmod(QFile::encodeName(linked).constData(), 0400), 0);
            if (named == "symbolic link")
                QVERIFY(QFile::link(linked, path("d.txt")));
            else
                QCOMPARE(
                    ::link(QFile::encodeName(linked).constData(), QFile::encodeName(path("d.txt")).constData()), 0);
        } else {
            writeAll(path("d.txt"), sampleBytes(100));
        }
        CTestWindow window;
        window.yesNoAnswer = answer;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        // Changed where it is read: through the link, the file the link names; or the output.
        bool const ofOutput = change.startsWith("output");
        QString const changed = ofOutput ? path("d.enc") : named == "symbolic link" ? linked : path("d.txt");
        QByteArray const original = readAll(named == "symbolic link" ? linked : path("d.txt"));
        QByteArray expected = original;
        std::atomic<bool> changeMade{false};
        CWriterHolding holding;
        bool const holds = change.contains("held for writing") || change.contains("mapped for writing")
            || change.contains("write lease");
        std::function<void()> const makeChange
            = [&] { changeMade = holds ? holding.start(change, changed) : makeFileChange(change, changed); };
        bool const watchesRefused = change.startsWith("watches refused");
        if (watchesRefused)
            qvtest::refuseWatches(true);
        else if (change.endsWith("during the job"))
            window.atJobStart = makeChange;
        else if (change.endsWith("while asked"))
            window.whileAsked = makeChange;
        if (change.startsWith("replaced"))
            expected = kNewVersion;
        else if (change.startsWith("appended"))
            expected += kParagraph;
        else if (change.startsWith("time put back"))
            expected = overwritten(expected);
        runJob(window, true, path("d.txt"), path("d.enc"), "pw");
        window.atJobStart = nullptr;
        window.whileAsked = nullptr;
        qvtest::refuseWatches(false);
        qvtest::giveInodeNumber(0, 0, 0);
        // Any open of a file under the holder's write lease would wait for it.
        holding.stop();
        QCOMPARE(window.messageLine().text(), QString("File was encrypted successfully"));
        QCOMPARE(changeMade.load() || watchesRefused, !change.isEmpty());
        QCOMPARE(window.yesNoAsked, asked);
        if (asked != 0) {
            QCOMPARE(window.yesNoText,
                "Are you sure you want to delete the input file after encryption?\nFile: '" + path("d.txt") + "'\n");
        }
        QCOMPARE(QFileInfo::exists(path("d.txt")) || QFileInfo(path("d.txt")).isSymLink(), inputKept);
        QCOMPARE(QFile::exists(path("d.enc")), change != "output removed while asked");
        if (!inputKept && !throughLink)
            QCOMPARE(window.ui().textEditInputFileDetails->toPlainText(), kInputDeleted);
        if (!change.isEmpty()) {
            QCOMPARE(readAll(ofOutput ? path("d.txt") : changed), expected);
            QCOMPARE(window.ui().textEditInputFileDetails->toPlainText(), keptFor(change));
        }
        // The output's details describe what stands at its path now.
        QCOMPARE(window.ui().textEditOutputFileDetails->toPlainText(), thisapp::outputFileDetails(path("d.enc")));
        if (ofOutput)
            return;
        if (throughLink && change.isEmpty()) {
            struct stat info = {};
            QCOMPARE(::stat(QFile::encodeName(linked).constData(), &info), 0);
            QCOMPARE(info.st_mode & 07777, mode_t(0400));
            QCOMPARE(readAll(linked), sampleBytes(100));
        }
        if (!inputKept && named == "symbolic link") {
            QCOMPARE(window.ui().textEditInputFileDetails->toPlainText(),
                "The link to the input file has been removed according to your options; the file it points to has "
                "been kept: "
                    + QFileInfo(linked).canonicalFilePath());
        }
        if (!inputKept && named == "hard link") {
            QCOMPARE(window.ui().textEditInputFileDetails->toPlainText(),
                QString("The name of the input file has been removed according to your options; the file has other "
                        "names, and its contents stay under them"));
        }

        // A decryption never deletes its input.
        runJob(window, false, path("d.enc"), path("d.dec"), "pw");
        QCOMPARE(window.yesNoAsked, asked);
        QVERIFY(QFile::exists(path("d.enc")));
    }

    // The input is S/sub/data.img, where S is a sticky folder that everyone may write, owned by another user. That
    // user may rename any entry of their folder: while the job reads (or while the question is open), they move sub
    // away and put a link to a private folder of the input's owner in its place. The deletion must not follow it to
    // the file of the same name there. Played by the superuser and by an ordinary user alike.
    void inputDeletionAfterFolderSwap_data()
    {
        QTest::addColumn<bool>("ordinaryUser");
        QTest::addColumn<bool>("whileAsked");
        QTest::newRow("superuser, during the job") << false << false;
        QTest::newRow("superuser, while asked") << false << true;
        QTest::newRow("ordinary user, during the job") << true << false;
        QTest::newRow("ordinary user, while asked") << true << true;
    }

    void inputDeletionAfterFolderSwap()
    {
        QFETCH(bool, ordinaryUser);
        QFETCH(bool, whileAsked);
        if (!qvtest::canSwitchUser())
            QSKIP("needs the superuser to play the other user who owns the shared folder");
        uid_t const owner = ordinaryUser ? qvtest::kUnprivilegedUid : 0;
        gid_t const group = ordinaryUser ? qvtest::kUnprivilegedGid : 0;
        QTemporaryDir base(QDir::tempPath() + "/qv-swap-XXXXXX");
        QVERIFY(base.isValid());
        QString const top = base.path();
        QString const shared = top + "/S";
        QString const input = shared + "/sub/data.img";
        QString const elsewhere = top + "/private/data.img";
        QVERIFY(makeFolder(top, 0755, 0, 0));
        QVERIFY(makeFolder(shared, 01777, qvtest::kOtherUid, qvtest::kOtherGid));
        QVERIFY(makeFolder(shared + "/sub", 0755, owner, group));
        QVERIFY(makeFolder(top + "/private", 0700, owner, group));
        QVERIFY(makeFolder(top + "/out", 0755, owner, group));
        QVERIFY(makeFolder(top + "/home", 0700, owner, group));
        QVERIFY(makeFileOf(input, sampleBytes(1000), 0400, owner, group));
        QVERIFY(makeFileOf(elsewhere, sampleBytes(300), 0400, owner, group));

        // The other user, in a process of their own, swaps the folder for a link when told to.
        int order[2];
        int done[2];
        QCOMPARE(::pipe(order), 0);
        QCOMPARE(::pipe(done), 0);
        QByteArray const sub = QFile::encodeName(shared + "/sub");
        QByteArray const target = QFile::encodeName(top + "/private");
        pid_t const other = qvtest::startChild([&] {
            char told = 0;
            if (!qvtest::becomeUser(qvtest::kOtherUid, qvtest::kOtherGid) || ::read(order[0], &told, 1) != 1)
                return 1;
            bool const swapped = ::rename(sub.constData(), (sub + ".old").constData()) == 0
                && ::symlink(target.constData(), sub.constData()) == 0;
            char const said = swapped ? 'y' : 'n';
            return ::write(done[1], &said, 1) == 1 ? 0 : 1;
        });
        QVERIFY(other > 0);
        std::function<void()> const swap = [&] {
            char said = 0;
            if (::write(order[1], "s", 1) != 1 || ::read(done[0], &said, 1) != 1 || said != 'y')
                qWarning("the other user could not swap the folder");
        };

        std::string const answer = encryptDeletingInput(ordinaryUser, top + "/home", input, top + "/out/data.enc",
            whileAsked, [&](CTestWindow& window) { (whileAsked ? window.whileAsked : window.atJobStart) = swap; });
        qvtest::killChild(other);
        for (int const fd : {order[0], order[1], done[0], done[1]})
            ::close(fd);

        QCOMPARE(QString::fromStdString(answer), "File was encrypted successfully|" + kInputKeptPathRefused);
        QCOMPARE(readAll(elsewhere), sampleBytes(300));
        QCOMPARE(readAll(shared + "/sub.old/data.img"), sampleBytes(1000));
        QVERIFY(QFileInfo(top + "/out/data.enc").isFile());
    }

    // The input is a read-only file in a folder of the user's own, own/sub/data.img; while the job reads (or while
    // the question is open) the user moves sub away and puts a link to another folder of theirs in its place, which
    // holds a file of the same name. The link is the user's own, so the path is walked through it, but what stands
    // there is not the file the job read: it stays, and so does the input. As the superuser and an ordinary user.
    void inputDeletionAfterOwnFolderSwap_data()
    {
        QTest::addColumn<bool>("ordinaryUser");
        QTest::addColumn<bool>("whileAsked");
        QTest::newRow("this user, during the job") << false << false;
        QTest::newRow("this user, while asked") << false << true;
        QTest::newRow("ordinary user, during the job") << true << false;
        QTest::newRow("ordinary user, while asked") << true << true;
    }

    void inputDeletionAfterOwnFolderSwap()
    {
        QFETCH(bool, ordinaryUser);
        QFETCH(bool, whileAsked);
        bool const switching = ordinaryUser && qvtest::canSwitchUser();
        uid_t const owner = switching ? qvtest::kUnprivilegedUid : ::geteuid();
        gid_t const group = switching ? qvtest::kUnprivilegedGid : ::getegid();
        QTemporaryDir base(QDir::tempPath() + "/qv-own-XXXXXX");
        QVERIFY(base.isValid());
        QString const top = base.path();
        QString const own = top + "/own";
        QString const input = own + "/sub/data.img";
        QString const elsewhere = own + "/other/data.img";
        QVERIFY(makeFolder(top, 0755, ::geteuid(), ::getegid()));
        QVERIFY(makeFolder(own, 0755, owner, group));
        QVERIFY(makeFolder(own + "/sub", 0755, owner, group));
        QVERIFY(makeFolder(own + "/other", 0700, owner, group));
        QVERIFY(makeFolder(top + "/out", 0755, owner, group));
        QVERIFY(makeFolder(top + "/home", 0700, owner, group));
        QVERIFY(makeFileOf(input, sampleBytes(1000), 0400, owner, group));
        QVERIFY(makeFileOf(elsewhere, sampleBytes(300), 0400, owner, group));
        QByteArray const sub = QFile::encodeName(own + "/sub");

        std::function<std::string()> const run = [&]() -> std::string {
            qputenv("HOME", QFile::encodeName(top + "/home"));
            {
                CAppSettings settings;
                settings.setValue(thisapp::kKeyDeleteSourceFileAfterEncryption, true);
                settings.setValue(thisapp::kKeyConfirmDeleteSourceFileAfterEncryption, whileAsked);
            }
            std::atomic<bool> swapped{false};
            CTestWindow window;
            window.yesNoAnswer = true;
            (whileAsked ? window.whileAsked : window.atJobStart) = [&] {
                swapped = ::rename(sub.constData(), (sub + ".old").constData()) == 0
                    && ::symlink("other", sub.constData()) == 0;
            };
            window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
            runJob(window, true, input, top + "/out/data.enc", "pw");
            return (QString(swapped ? "swapped|" : "not swapped|") + window.messageLine().text() + "|"
                + window.ui().textEditInputFileDetails->toPlainText())
                .toStdString();
        };
        QByteArray const home = qgetenv("HOME");
        std::string const answer
            = switching ? qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, run).text : run();
        qputenv("HOME", home);

        QCOMPARE(QString::fromStdString(answer), "swapped|File was encrypted successfully|" + kInputKeptChanged);
        QCOMPARE(readAll(elsewhere), sampleBytes(300));
        QCOMPARE(readAll(own + "/sub.old/data.img"), sampleBytes(1000));
    }

    // The input reached through another user's link outside any shared folder: a link in that user's own 0755 folder
    // to a folder of the input owner's, or a team folder's "current" link (2775, not sticky) to the version folder.
    // No folder on the way lets a third user swap anything, and only the file the job read, unchanged, may go: it is
    // deleted, as through a link of one's own. The same holds for the output reached through a link in that user's
    // own folder to another folder of theirs that the job may write: the output stands there as the job left it, and
    // the input goes. As the superuser and an ordinary user.
    void inputDeletionThroughAnotherUsersLink_data()
    {
        QTest::addColumn<bool>("ordinaryUser");
        QTest::addColumn<bool>("team");
        QTest::addColumn<bool>("ofOutput");
        QTest::newRow("superuser, the other user's own folder") << false << false << false;
        QTest::newRow("superuser, a team folder") << false << true << false;
        QTest::newRow("ordinary user, the other user's own folder") << true << false << false;
        QTest::newRow("ordinary user, a team folder") << true << true << false;
        QTest::newRow("superuser, the output through the other user's own folder") << false << false << true;
        QTest::newRow("ordinary user, the output through the other user's own folder") << true << false << true;
    }

    void inputDeletionThroughAnotherUsersLink()
    {
        QFETCH(bool, ordinaryUser);
        QFETCH(bool, team);
        QFETCH(bool, ofOutput);
        if (!qvtest::canSwitchUser())
            QSKIP("needs the superuser to make another user's link");
        uid_t const owner = ordinaryUser ? qvtest::kUnprivilegedUid : 0;
        gid_t const group = ordinaryUser ? qvtest::kUnprivilegedGid : 0;
        QTemporaryDir base(QDir::tempPath() + "/qv-link-XXXXXX");
        QVERIFY(base.isValid());
        QString const top = base.path();
        QVERIFY(makeFolder(top, 0755, 0, 0));
        QVERIFY(makeFolder(top + "/out", 0755, owner, group));
        QVERIFY(makeFolder(top + "/home", 0700, owner, group));
        QString file;
        QString input;
        QString output = top + "/out/a.enc";
        QString linkPath;
        QString target;
        if (ofOutput) {
            QVERIFY(makeFolder(top + "/theirs", 0755, qvtest::kOtherUid, qvtest::kOtherGid));
            QVERIFY(makeFolder(top + "/theirs/drop", 0775, qvtest::kOtherUid, group));
            QVERIFY(makeFolder(top + "/mine", 0755, owner, group));
            file = top + "/mine/a.txt";
            input = file;
            linkPath = top + "/theirs/out";
            target = top + "/theirs/drop";
            output = top + "/theirs/out/a.enc";
        } else if (team) {
            QVERIFY(makeFolder(top + "/team", 02775, qvtest::kOtherUid, group));
            QVERIFY(makeFolder(top + "/team/v5", 02775, qvtest::kOtherUid, group));
            file = top + "/team/v5/a.txt";
            linkPath = top + "/team/current";
            target = "v5";
            input = top + "/team/current/a.txt";
        } else {
            QVERIFY(makeFolder(top + "/theirs", 0755, qvtest::kOtherUid, qvtest::kOtherGid));
            QVERIFY(makeFolder(top + "/mine", 0755, owner, group));
            file = top + "/mine/a.txt";
            linkPath = top + "/theirs/docs";
            target = top + "/mine";
            input = top + "/theirs/docs/a.txt";
        }
        QVERIFY(makeFileOf(file, sampleBytes(700), 0600, owner, group));
        QByteArray const link = QFile::encodeName(linkPath);
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), link.constData()), 0);
        QCOMPARE(::lchown(link.constData(), qvtest::kOtherUid, qvtest::kOtherGid), 0);

        std::string const answer = encryptDeletingInput(ordinaryUser, top + "/home", input, output, false);

        QCOMPARE(QString::fromStdString(answer), "File was encrypted successfully|" + kInputDeleted);
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(QFileInfo(linkPath).isSymLink());
        QVERIFY(QFileInfo(ofOutput ? top + "/theirs/drop/a.enc" : output).isFile());
    }

    // A file system whose times count whole seconds (ext4 with 128-byte inodes) keeps every time of a file written
    // again within the second it was last changed in: the same number of bytes written over the input while the job
    // reads it, or over the output while the question is open (its modification time put back, as tag editors
    // offer), leave its size and times as they were. The watch on the file the job read, or on the output it left,
    // sees the write: the input is kept. Run as the superuser on an image mounted in a mount namespace of the test's
    // own; elsewhere no such file system can be mounted, and the case is skipped.
    void inputKeptAfterAWriteInTheSecondOfTheJob_data()
    {
        QTest::addColumn<bool>("ofOutput");
        QTest::newRow("the input, while the job reads it") << false;
        QTest::newRow("the output, its time put back while asked") << true;
    }

    void inputKeptAfterAWriteInTheSecondOfTheJob()
    {
        QFETCH(bool, ofOutput);
        if (::geteuid() != 0)
            QSKIP("needs the superuser to mount a file system whose times count whole seconds (an ext4 image)");
        CWholeSecondImage image;
        QVERIFY(image.make());
        QString const input = image.mounted() + "/notes.txt";
        QString const output = image.mounted() + "/notes.enc";
        QString const changed = ofOutput ? output : input;

        std::string const answer = image.run([&]() -> std::string {
            {
                CAppSettings settings;
                settings.setValue(thisapp::kKeyDeleteSourceFileAfterEncryption, true);
                settings.setValue(thisapp::kKeyConfirmDeleteSourceFileAfterEncryption, ofOutput);
            }
            CTestWindow window;
            window.yesNoAnswer = true;
            window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
            // Tried until the write falls in the second the file was last changed in, as it does but where a second
            // ends between the two.
            for (int attempt = 0; attempt < 5; ++attempt) {
                QFile::remove(output);
                startOfASecond();
                writeAll(input, sampleBytes(4000));
                QByteArray const name = QFile::encodeName(changed);
                struct stat before = {};
                struct stat written = {};
                QByteArray expected;
                std::function<void()> const write = [&] {
                    expected = overwritten(readAll(changed));
                    if (::stat(name.constData(), &before) != 0 || !overwriteStart(changed, ofOutput)
                        || ::stat(name.constData(), &written) != 0)
                        written = {};
                };
                (ofOutput ? window.whileAsked : window.atJobStart) = write;
                runJob(window, true, input, output, "pw");
                window.atJobStart = nullptr;
                window.whileAsked = nullptr;
                if (written.st_mtim.tv_sec != before.st_mtim.tv_sec || written.st_ctim.tv_sec != before.st_ctim.tv_sec)
                    continue;
                bool const timesKept
                    = written.st_mtim.tv_nsec == 0 && written.st_ctim.tv_nsec == 0 && written.st_size == before.st_size;
                return std::string(timesKept ? "times kept|" : "times moved|")
                    + (window.messageLine().text() + "|" + window.ui().textEditInputFileDetails->toPlainText() + "|"
                        + (readAll(changed) == expected ? "as written|" : "not as written|")
                        + (QFileInfo::exists(input) ? "input there" : "input gone"))
                          .toStdString();
            }
            return "no write within the second";
        });
        if (CWholeSecondImage::mountsNone(answer))
            QSKIP(qPrintable(QString::fromStdString("this system mounts no image here: " + answer)));

        QCOMPARE(QString::fromStdString(answer),
            "times kept|File was encrypted successfully|" + (ofOutput ? kInputKeptOutputChanged : kInputKeptChanged)
                + "|as written|input there");
    }

    // Another program writes into the output the moment its name appears (COutputAppearanceWatcher), before the job
    // has ended: the job's record of its output must not take that write for its own, on a file system whose times
    // count nanoseconds (the test's temporary folder) or whole seconds (an ext4 image), where the write leaves the
    // output's size and times as the job left them. The input is kept, told as the output's change, and the output
    // stays as that program made it. A program that only reads the output as it appears leaves the input to be
    // deleted. The whole-second image needs the superuser, and is skipped where it cannot be mounted.
    void inputKeptAfterAWriteAsTheOutputAppears_data()
    {
        QTest::addColumn<bool>("wholeSeconds");
        QTest::addColumn<bool>("writes");
        // Whether the job can watch its files: no new inotify instance is to be had where the user's are all in use.
        // Without a watch, a write with nanosecond times may still show in them; within a whole second nothing would
        // show it, and the missing watch keeps the input.
        QTest::addColumn<bool>("watched");
        QTest::newRow("nanosecond times, written") << false << true << true;
        QTest::newRow("nanosecond times, only read") << false << false << true;
        QTest::newRow("whole seconds, written") << true << true << true;
        QTest::newRow("whole seconds, only read") << true << false << true;
        QTest::newRow("nanosecond times, written, no watches") << false << true << false;
        QTest::newRow("whole seconds, written, no watches") << true << true << false;
    }

    void inputKeptAfterAWriteAsTheOutputAppears()
    {
        QFETCH(bool, wholeSeconds);
        QFETCH(bool, writes);
        QFETCH(bool, watched);
        // The job in folder, its question answered Yes once the other program has acted: what that program did, and
        // what became of the input and the output, joined by "|". On whole seconds, tried until the write falls in the
        // second the job last changed the output in, as it does but where a second ends between the two.
        std::function<std::string(QString const&)> const run = [&](QString const& folder) -> std::string {
            {
                CAppSettings settings;
                settings.setValue(thisapp::kKeyDeleteSourceFileAfterEncryption, true);
                settings.setValue(thisapp::kKeyConfirmDeleteSourceFileAfterEncryption, true);
            }
            QString const input = folder + "/notes.txt";
            QString const output = folder + "/notes.enc";
            for (int attempt = 0; attempt < 5; ++attempt) {
                QFile::remove(output);
                if (wholeSeconds)
                    startOfASecond();
                writeAll(input, sampleBytes(4000));
                COutputAppearanceWatcher const other(output, writes);
                COutputAppearanceWatcher::SActed acted;
                CTestWindow window;
                window.yesNoAnswer = true;
                window.whileAsked = [&] { acted = other.acted(std::chrono::seconds(30)); };
                window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
                qvtest::refuseWatches(!watched);
                runJob(window, true, input, output, "pw");
                qvtest::refuseWatches(false);
                window.whileAsked = nullptr;
                bool const timesKept = acted.before.st_mtim.tv_sec == acted.after.st_mtim.tv_sec
                    && acted.before.st_ctim.tv_sec == acted.after.st_ctim.tv_sec && acted.after.st_mtim.tv_nsec == 0
                    && acted.after.st_ctim.tv_nsec == 0 && acted.before.st_size == acted.after.st_size;
                if (wholeSeconds && writes && acted.acted && !timesKept)
                    continue;
                QByteArray const now = readAll(output);
                bool const outputAsLeft = now.size() == acted.after.st_size
                    && now.mid(int(kIntoOutputAt), kIntoOutput.size()) == acted.bytes;
                QString said = !acted.acted ? "did nothing|" : writes ? "wrote|" : "read|";
                if (wholeSeconds && writes)
                    said += timesKept ? "times kept|" : "times moved|";
                said += window.messageLine().text() + "|" + window.ui().textEditInputFileDetails->toPlainText() + "|";
                said += !QFileInfo::exists(input)         ? "input gone|"
                    : readAll(input) == sampleBytes(4000) ? "input kept|"
                                                          : "input changed|";
                said += outputAsLeft ? "output as the other program left it" : "output changed since";
                return said.toStdString();
            }
            return "no write within the second";
        };
        std::string answer;
        if (wholeSeconds) {
            if (::geteuid() != 0)
                QSKIP("needs the superuser to mount a file system whose times count whole seconds (an ext4 image)");
            CWholeSecondImage image;
            QVERIFY(image.make());
            answer = image.run([&] { return run(image.mounted()); });
            if (CWholeSecondImage::mountsNone(answer))
                QSKIP(qPrintable(QString::fromStdString("this system mounts no image here: " + answer)));
        } else {
            answer = run(m_files->path());
        }

        // Without a watch the job's record of the output may be taken after the other program's write (nothing tells
        // them apart then), so with nanosecond times either reason to keep the input may be the one told.
        QString kept = watched ? kInputKeptOutputChanged : kInputKeptNotWatched;
        if (!watched && !wholeSeconds && answer.find(kInputKeptOutputChanged.toStdString()) != std::string::npos)
            kept = kInputKeptOutputChanged;
        QString const expected = writes ? "wrote|" + QString(wholeSeconds ? "times kept|" : "")
                + "File was encrypted successfully|" + kept + "|input kept|"
                                        : "read|File was encrypted successfully|" + kInputDeleted + "|input gone|";
        QCOMPARE(QString::fromStdString(answer), expected + "output as the other program left it");
    }

    // From the last look at both files until the input is gone, no program can open either for writing: one that asks
    // for the output in the very moment of the deletion waits until the input is gone, so the output the deletion
    // rests on is the one the job wrote, and its write comes after.
    void outputWriterAtTheDeletionWaitsUntilTheInputIsGone()
    {
        {
            CAppSettings settings;
            settings.setValue(thisapp::kKeyDeleteSourceFileAfterEncryption, true);
            settings.setValue(thisapp::kKeyConfirmDeleteSourceFileAfterEncryption, true);
        }
        writeAll(path("d.txt"), sampleBytes(1000));
        CTestWindow window;
        window.yesNoAnswer = true;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        QByteArray asWritten;
        QByteArray atDeletion;
        pid_t writer = -1;
        bool writerEnded = false;
        int status = 0;
        window.whileAsked = [&] { asWritten = readAll(path("d.enc")); };
        qvtest::actBeforeUnlinkOf("d.txt", [&] {
            QByteArray const name = QFile::encodeName(path("d.enc"));
            writer = qvtest::startChild([name] {
                int const fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
                return fd >= 0
                        && ::pwrite(fd, kIntoOutput.constData(), std::size_t(kIntoOutput.size()), kIntoOutputAt)
                            == kIntoOutput.size()
                    ? 0
                    : 1;
            });
            // Long enough for a writer that need not wait to have written.
            auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            while (!writerEnded && std::chrono::steady_clock::now() < end) {
                writerEnded = ::waitpid(writer, &status, WNOHANG) == writer;
                ::usleep(1000);
            }
            atDeletion = readAll(path("d.enc"));
        });
        runJob(window, true, path("d.txt"), path("d.enc"), "pw");
        qvtest::actBeforeUnlinkOf(std::string(), {});
        QVERIFY(writer > 0);
        if (!writerEnded)
            QVERIFY(qvtest::awaitChild(writer, std::chrono::seconds(10), status));

        QCOMPARE(window.messageLine().text(), QString("File was encrypted successfully"));
        QVERIFY(!asWritten.isEmpty());
        QCOMPARE(atDeletion, asWritten);
        QVERIFY(!QFileInfo::exists(path("d.txt")));
        QCOMPARE(window.ui().textEditInputFileDetails->toPlainText(), kInputDeleted);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(readAll(path("d.enc")).mid(kIntoOutputAt, kIntoOutput.size()), kIntoOutput);
    }

    // On a FUSE pass-through mount (bindfs, made with libfuse as sshfs, rclone and the desktops' network folders are)
    // the job names its output by a link and an unlink while it holds it, and libfuse takes the unlinked name away
    // only at the job's close, which is the job's own: a plain encryption with the deletion on deletes the input, and
    // another program's write into the input or the output while the question is open keeps it, the details saying
    // which. Played by the superuser and by an ordinary user, on a mount the test makes (skipped where bindfs or FUSE
    // cannot be had).
    void inputDeletionOnAFusePassThroughMount_data()
    {
        QTest::addColumn<bool>("ordinaryUser");
        // What another program does while the question is open (makeFileChange): nothing, or a row's change.
        QTest::addColumn<QString>("change");
        for (bool const ordinary : {false, true}) {
            QString const who = ordinary ? "an ordinary user, " : "the superuser, ";
            QTest::newRow(qPrintable(who + "nothing changed")) << ordinary << QString();
            QTest::newRow(qPrintable(who + "appended while asked")) << ordinary << QString("appended while asked");
            QTest::newRow(qPrintable(who + "output rewritten while asked"))
                << ordinary << QString("output rewritten while asked");
        }
    }

    void inputDeletionOnAFusePassThroughMount()
    {
        QFETCH(bool, ordinaryUser);
        QFETCH(QString, change);
        QTemporaryDir base(QDir::tempPath() + "/qv-fuse-XXXXXX");
        QVERIFY(base.isValid());
        QString const top = base.path();
        uid_t const owner = ordinaryUser ? qvtest::kUnprivilegedUid : ::geteuid();
        gid_t const group = ordinaryUser ? qvtest::kUnprivilegedGid : ::getegid();
        QVERIFY(makeFolder(top, 0755, ::geteuid(), ::getegid()));
        QVERIFY(makeFolder(top + "/source", 0755, owner, group));
        QVERIFY(makeFolder(top + "/mnt", 0755, ::geteuid(), ::getegid()));
        QVERIFY(makeFolder(top + "/home", 0700, owner, group));
        QVERIFY(makeFileOf(top + "/source/notes.txt", sampleBytes(500), 0600, owner, group));
        QString const input = top + "/mnt/notes.txt";
        QString const output = top + "/mnt/notes.txt.enc";
        QString const changed = change.startsWith("output") ? output : input;

        std::string refused;
        std::string const answer = qvtest::inBindfsMount(
            QFile::encodeName(top + "/source").toStdString(), QFile::encodeName(top + "/mnt").toStdString(),
            [&] {
                return encryptDeletingInput(ordinaryUser, top + "/home", input, output, true, [&](CTestWindow& window) {
                    if (!change.isEmpty())
                        window.whileAsked = [&] { (void)makeFileChange(change, changed); };
                });
            },
            refused);
        if (!refused.empty())
            QSKIP(qPrintable(QString::fromStdString("no bindfs mount here: " + refused)));

        QCOMPARE(QString::fromStdString(answer),
            "File was encrypted successfully|" + (change.isEmpty() ? kInputDeleted : keptFor(change)));
        // The folder the mount showed holds what the window did there.
        QCOMPARE(QFileInfo::exists(top + "/source/notes.txt"), !change.isEmpty());
        QVERIFY(QFileInfo::exists(top + "/source/notes.txt.enc"));
    }

    // A program that ignores the job's locks and writes into an output while the job writes it in place (a file with a
    // second hard link) never leaves a job that succeeded with its input deleted: the job fails with the old contents
    // back under both names, or, where the write came only after the job read its output back, the input is kept for
    // the output's change.
    void aWriteIntoAnOutputWrittenInPlaceKeepsTheInput()
    {
        {
            CAppSettings settings;
            settings.setValue(thisapp::kKeyDeleteSourceFileAfterEncryption, true);
            settings.setValue(thisapp::kKeyConfirmDeleteSourceFileAfterEncryption, false);
        }
        QString const input = path("in.bin");
        QString const output = path("out.enc");
        QString const other = path("other.enc");
        QByteArray const old = sampleBytes(4096);
        writeAll(input, sampleBytes(8 << 20));
        writeAll(output, old);
        QCOMPARE(::link(QFile::encodeName(output).constData(), QFile::encodeName(other).constData()), 0);
        // The other program: once the output's first bytes have changed (the job has written its first block over
        // them), it writes into it through a descriptor of its own.
        std::atomic<bool> wrote{false};
        std::thread writer([&] {
            nimbral::io::CUniqueFd const reading(::open(QFile::encodeName(output).constData(), O_RDONLY | O_CLOEXEC));
            auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            char start[16];
            while (reading.valid() && std::chrono::steady_clock::now() < end) {
                if (::pread(reading.get(), start, sizeof start, 0) == ssize_t(sizeof start)
                    && QByteArray(start, sizeof start) != old.left(sizeof start)) {
                    nimbral::io::CUniqueFd const file(
                        ::open(QFile::encodeName(output).constData(), O_WRONLY | O_CLOEXEC));
                    wrote = file.valid()
                        && ::pwrite(file.get(), kIntoOutput.constData(), std::size_t(kIntoOutput.size()), kIntoOutputAt)
                            == kIntoOutput.size();
                    return;
                }
                ::usleep(100);
            }
        });
        CTestWindow window;
        prepareAes256Job(window, input, output, CTestWindow::password("pw", true));
        window.encrypt();
        waitForEnd(window);
        writer.join();

        QVERIFY(wrote);
        QVERIFY(QFileInfo::exists(input));
        QString const said = window.messageLine().text();
        if (said == "File was encrypted successfully") {
            QCOMPARE(window.ui().textEditInputFileDetails->toPlainText(), kInputKeptOutputChanged);
        } else {
            QVERIFY2(said.startsWith("Another program wrote into the output file while it was being written; its old "
                                     "contents were put back"),
                qPrintable(said));
            QCOMPARE(readAll(output), old);
            QCOMPARE(readAll(other), old);
        }
    }

    // A folder that its owner closed to writing refuses the removal of the input: the input stays, and as a failed
    // removal is not told, the details say nothing of a deletion. The superuser may write anywhere, so an ordinary
    // user plays it.
    void inputKeptWhereItsFolderRefusesTheRemoval()
    {
        QTemporaryDir base(QDir::tempPath() + "/qv-closed-XXXXXX");
        QVERIFY(base.isValid());
        QString const top = base.path();
        QString const input = top + "/closed/data.txt";
        bool const switching = qvtest::canSwitchUser();
        uid_t const owner = switching ? qvtest::kUnprivilegedUid : ::geteuid();
        gid_t const group = switching ? qvtest::kUnprivilegedGid : ::getegid();
        QVERIFY(makeFolder(top, 0755, ::geteuid(), ::getegid()));
        QVERIFY(makeFolder(top + "/closed", 0755, owner, group));
        QVERIFY(makeFolder(top + "/out", 0755, owner, group));
        QVERIFY(makeFolder(top + "/home", 0700, owner, group));
        QVERIFY(makeFileOf(input, sampleBytes(500), 0600, owner, group));
        QCOMPARE(::chmod(QFile::encodeName(top + "/closed").constData(), 0555), 0);

        std::string const answer = encryptDeletingInput(switching, top + "/home", input, top + "/out/data.enc", false);

        QStringList const said = QString::fromStdString(answer).split('|');
        QCOMPARE(said.size(), 2);
        QCOMPARE(said[0], QString("File was encrypted successfully"));
        // The details still describe the input, as they did before the job ended.
        QVERIFY2(said[1].startsWith("File size:"), qPrintable(said[1]));
        QCOMPARE(readAll(input), sampleBytes(500));
        QCOMPARE(::chmod(QFile::encodeName(top + "/closed").constData(), 0755), 0);
    }

    void commandLineStartsTheJob()
    {
        writeAll(path("c.txt"), sampleBytes(500));
        QDir::setCurrent(m_files->path());
        CTestWindow window;
        window.passwordTurns.push_back(CTestWindow::password("pw"));
        window.setCmdLine({"-IFILE", "c.txt", "-alg", "twofish-256", "-start"});
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(window.finished, 1, 60000);
        QCOMPARE(window.windowTitle(), QString("Quorvane v2.1.3.185"));
        QCOMPARE(window.ui().lineEditInput->text(), QString("c.txt"));
        QCOMPARE(window.ui().lineEditOutput->text(), path("c.txt.enc"));
        QCOMPARE(window.messageLine().text(), QString("File was encrypted successfully"));
        QCOMPARE(window.job().alg, (SAlg{ECryptoLib::CryptoPP, ESymAlg::Twofish256}));
        QVERIFY(QFile::exists(path("c.txt.enc")));

        // A second show does not read the command line again.
        window.hide();
        window.show();
        QCOMPARE(window.passwordAsked, 1);
    }

    void firstShowSelectsTheStoredDefault()
    {
        {
            CAppSettings settings;
            settings.setValue(thisapp::kKeyDefaultCryptoLibrary, 1);
            settings.setValue(thisapp::kKeyDefaultCryptoAlgorithm, int(ESymAlg::Serpent256));
        }
        CTestWindow window;
        window.show();
        QCOMPARE(window.selectedAlg(), (SAlg{ECryptoLib::CryptoPP, ESymAlg::Serpent256}));
        {
            CAppSettings settings;
            settings.setValue(thisapp::kKeyDefaultCryptoAlgorithm, int(ESymAlg::Panama));
        }
        CTestWindow other;
        other.show();
        QCOMPARE(other.selectedAlg(), (SAlg{ECryptoLib::CryptoPP, ESymAlg::Aes256}));
    }

    void appliedOptionsAreStoredAndApplied()
    {
        CTestWindow window;
        thisapp::SAppOptions options;
        options.defaultAlgorithm = {ECryptoLib::CryptoPP, ESymAlg::Camellia256};
        options.useSalt = true;
        options.encFileNameExt = "sealed";
        options.logLevel = nimbral::logger::Trace;
        options.proxy.server = "proxy.local";
        options.proxy.port = 3128;
        options.proxy.password = "secret";
        window.onAppOptionsChanged(options);
        QCOMPARE(window.selectedAlg(), (SAlg{ECryptoLib::CryptoPP, ESymAlg::Camellia256}));
        CAppSettings settings;
        QCOMPARE(settings.value(thisapp::kKeyDefaultCryptoAlgorithm).toInt(), int(ESymAlg::Camellia256));
        QCOMPARE(settings.value(thisapp::kKeyUseSalt).toBool(), true);
        QCOMPARE(settings.value(thisapp::kKeyEncFileNameExt).toString(), QString("sealed"));
        QCOMPARE(settings.value(thisapp::kKeyLogLevel).toInt(), 6);
        QVERIFY(nimbral::logger::internal::LogSender<char>::instance()->isEnabled(nimbral::logger::Trace));
        // The proxy password is stored enciphered and comes back in clear in the next window.
        QString const stored = settings.value("NetProxyPassword").toString();
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains("secret"));
        CTestWindow next;
        QCOMPARE(next.netProxy().password, std::string("secret"));
        QCOMPARE(next.netProxy().server, std::string("proxy.local"));

        options.defaultAlgorithm = {ECryptoLib::None, ESymAlg::Aes128};
        options.logLevel = nimbral::logger::Off;
        window.onAppOptionsChanged(options);
        QCOMPARE(window.selectedAlg(), (SAlg{ECryptoLib::CryptoPP, ESymAlg::Camellia256}));
        QVERIFY(!nimbral::logger::internal::LogSender<char>::instance()->isEnabled(nimbral::logger::Fatal));
    }

    void fileLoggerIsAddedOnce()
    {
        CTestWindow window;
        auto& appenders = nimbral::logger::internal::LogSender<char>::instance()->appenders();
        window.addFileLogAppender(true);
        window.addFileLogAppender(true);
        bool enabled = false;
        QVERIFY(appenders.find(1, enabled));
        QVERIFY(enabled);
        window.addFileLogAppender(false);
        QVERIFY(!appenders.find(1, enabled));
    }

    void iconsAreInTheResources()
    {
        for (char const* name : {"main.ico", "encrypt.ico", "decrypt.ico", "stop.ico", "additem.ico", "folder.ico",
                 "swap.ico", "downarrow.png"}) {
            QImage const image(QString(":/quorvane/") + name);
            QVERIFY2(!image.isNull(), name);
        }
        // The forms' OK and Cancel marks.
        for (char const* name : {"ok_16_16.png", "cancel_16_16.png"})
            QCOMPARE(QImage(QString(":/quorvane/") + name).size(), QSize(16, 16));
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("opened");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << 1 << false;
        QTest::newRow("Shift+F5") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << 1 << false;
        QTest::newRow("Alt+F5") << int(Qt::Key_F5) << int(Qt::AltModifier) << 0 << false;
        QTest::newRow("Ctrl+F5") << int(Qt::Key_F5) << int(Qt::ControlModifier) << 0 << false;
        QTest::newRow("F6") << int(Qt::Key_F6) << int(Qt::NoModifier) << 1 << false;
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << 1 << false;
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << 1 << false;
        QTest::newRow("F8 while idle") << int(Qt::Key_F8) << int(Qt::NoModifier) << 0 << false;
        QTest::newRow("Ctrl+F8") << int(Qt::Key_F8) << int(Qt::ControlModifier) << 0 << true;
        QTest::newRow("Ctrl+Alt+F8") << int(Qt::Key_F8) << int(Qt::ControlModifier | Qt::AltModifier) << 0 << false;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, opened);
        QFETCH(bool, cleared);
        CTestWindow window;
        window.ui().lineEditOutput->setText("out");
        window.pressKey(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(window.openAsked, opened);
        // A Stop while no job runs leaves no stop state behind.
        QVERIFY(!window.stopRequested());
        QCOMPARE(window.ui().lineEditOutput->text().isEmpty(), cleared);
    }

    void frozenDispatcherDropsEvents()
    {
        CMsgDispatcher dispatcher(nullptr);
        QSignalSpy started(&dispatcher, &CMsgDispatcher::notifyEncryptStarted);
        QSignalSpy progress(&dispatcher, &CMsgDispatcher::notifyEncryptProgress);
        QSignalSpy finished(&dispatcher, &CMsgDispatcher::notifyEncryptFinished);
        dispatcher.onEncryptStarted();
        dispatcher.onEncryptProgress();
        dispatcher.onEncryptFinished();
        QVERIFY(!dispatcher.isFrozen());
        dispatcher.freeze(true);
        dispatcher.onEncryptStarted();
        dispatcher.onEncryptProgress();
        dispatcher.onEncryptFinished();
        QCOMPARE(started.count(), 1);
        QCOMPARE(progress.count(), 1);
        QCOMPARE(finished.count(), 1);
    }

    void closingDuringAJobStopsItFirst()
    {
        QByteArray const plain = sampleBytes(4 * 1024 * 1024);
        writeAll(path("long.bin"), plain);
        {
            CTestWindow window;
            prepareAes256Job(window, path("long.bin"), path("long.enc"), CTestWindow::password("pw"));
            window.encrypt();
            QVERIFY(window.running());
        }
        // The destructor returned only after the worker had ended; the input is untouched and the stopped job left
        // no output.
        QCOMPARE(readAll(path("long.bin")), plain);
        QCOMPARE(QDir(m_files->path()).entryList(QDir::Files), QStringList({"long.bin"}));
    }

    void outputNameProposal_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("output");
        QTest::newRow("encrypt") << "report.txt"
                                 << "" << QVariant() << "report.txt.enc";
        QTest::newRow("decrypt") << "report.txt.enc"
                                 << "" << QVariant() << "report.txt.dec";
        QTest::newRow("decrypt, other case") << "Report.txt.ENC"
                                             << "" << QVariant() << "Report.txt.dec";
        QTest::newRow("decrypted back") << "report.txt.dec"
                                        << "" << QVariant() << "report.txt.enc";
        QTest::newRow("no extension") << "README"
                                      << "" << QVariant() << "README.enc";
        QTest::newRow("extension off") << "report.txt"
                                       << "EncFileNameAddExt" << QVariant(false) << "report.txt";
        QTest::newRow("generator off") << "report.txt"
                                       << "UseOutputFileAutogenerator" << QVariant(false) << "";
        QTest::newRow("default folder") << "report.txt"
                                        << "UseDefaultOutputDir" << QVariant(true) << "Out/report.txt.enc";
    }

    void outputNameProposal()
    {
        QFETCH(QString, input);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, output);
        {
            CAppSettings settings;
            settings.setValue("OutputDirPath", path("Out"));
            if (!key.isEmpty())
                settings.setValue(key, value);
        }
        CTestWindow window;
        window.openAnswer = "file://" + path(input);
        window.ui().actionFile_AddFile->trigger();
        QCOMPARE(window.ui().lineEditInput->text(), path(input));
        QCOMPARE(window.ui().lineEditOutput->text(), output.isEmpty() ? QString() : path(output));
    }

    void drops()
    {
        writeAll(path("one.txt"), "1");
        writeAll(path("two.txt"), "2");
        CTestWindow window;
        QList<QUrl> const urls{QUrl::fromLocalFile(path("one.txt")), QUrl::fromLocalFile(path("two.txt"))};
        window.onDragDropFiles(7, urls);
        QVERIFY(window.ui().lineEditInput->text().isEmpty());
        window.onDragDropFiles(1, urls);
        QCOMPARE(window.ui().lineEditInput->text(), path("one.txt"));
        QCOMPARE(window.ui().lineEditOutput->text(), path("one.txt.enc"));
        QVERIFY(window.ui().textEditInputFileDetails->toPlainText().startsWith("File size: 1B\n"));
        window.onDragDropFiles(101, {QUrl::fromLocalFile(path("two.txt"))});
        QCOMPARE(window.ui().lineEditOutput->text(), path("two.txt"));
        QCOMPARE(window.ui().lineEditInput->text(), path("one.txt"));
    }

    void settingsReachTheSecretDialog()
    {
        {
            CAppSettings settings;
            settings.setValue(thisapp::kKeyUseSalt, true);
            settings.setValue(thisapp::kKeyShowPassword, true);
            settings.setValue(thisapp::kKeyShowAdvancedPasswordOptions, false);
            settings.setValue(thisapp::kKeyUseConfirmPassword, false);
        }
        writeAll(path("s.txt"), sampleBytes(100));
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        runJob(window, true, path("s.txt"), path("s.enc"), "pw");
        QVERIFY(window.lastAsk.useSalt && window.lastAsk.showPassword);
        QVERIFY(!window.lastAsk.showAdvanced && !window.lastAsk.requireConfirm);
        QVERIFY(window.job().randomHeader);
        QCOMPARE(window.lastAsk.keySize, 32);
        QCOMPARE(window.lastAsk.ivSize, 16);

        runJob(window, false, path("s.enc"), path("s.dec"), "pw");
        QVERIFY(!window.job().randomHeader);
        QCOMPARE(readAll(path("s.dec")), sampleBytes(100));
    }

    void loggerFromTheStoredOptions()
    {
        // The window's application base holds the logger; ask for it afresh while a window lives.
        auto logger = [] { return nimbral::logger::internal::LogSender<char>::instance(); };
        {
            CAppSettings settings;
            settings.setValue(thisapp::kKeyLogLevel, 7);
        }
        {
            CTestWindow window;
            QVERIFY(!logger()->isEnabled(nimbral::logger::Fatal));
        }
        {
            CAppSettings settings;
            settings.setValue(thisapp::kKeyLogLevel, 6);
            settings.setValue(thisapp::kKeyUseLogFile, true);
        }
        CTestWindow window;
        QVERIFY(logger()->isEnabled(nimbral::logger::Trace));
        // Removing the appender writes out what it holds.
        window.addFileLogAppender(false);
        logger()->setLevel(0);
        QByteArray const log = readAll(window.logFilePath());
        QVERIFY2(log.contains("[TRACE]") && log.contains("[mainwindow] File logger was started."), log.constData());
    }

    // Applied options select their default algorithm in the tool bar at once, also one equal to what the dialog
    // showed: here OK with nothing changed puts AES-256 back over the algorithm chosen in the tool bar.
    void optionsOkSelectsTheDefaultAlgorithm()
    {
        SAlg const twofish{ECryptoLib::CryptoPP, ESymAlg::Twofish256};
        SAlg const camellia{ECryptoLib::CryptoPP, ESymAlg::Camellia256};
        CTestWindow window;
        window.show();
        window.selectAlg(twofish);

        CDialogScript untouched{[](QDialog& dialog) { clickOk(dialog); }};
        window.ui().actionTools_Options->trigger();
        QVERIFY(untouched.done());
        QCOMPARE(window.selectedAlg(), (SAlg{ECryptoLib::CryptoPP, ESymAlg::Aes256}));

        CDialogScript changed{[camellia](QDialog& dialog) {
            thisapp::setSelectedCryptoAlg(child<QComboBox>(dialog, "comboBoxDefaultAlg"), camellia);
            clickOk(dialog);
        }};
        window.ui().actionTools_Options->trigger();
        QVERIFY(changed.done());
        QCOMPARE(window.selectedAlg(), camellia);
        QCOMPARE(CAppSettings().value(thisapp::kKeyDefaultCryptoAlgorithm).toInt(), int(ESymAlg::Camellia256));

        window.selectAlg(twofish);
        window.onAppOptionsChanged(thisapp::SAppOptions{});
        QCOMPARE(window.selectedAlg(), (SAlg{ECryptoLib::CryptoPP, ESymAlg::Aes256}));
    }

    void algorithmDialogOpensOnTheDefault_data()
    {
        QTest::addColumn<bool>("useDefault"); // "UseDefaultAlgorithmAtStarting"
        QTest::addColumn<int>("storedAlg"); // 0: none stored
        QTest::addColumn<QString>("preselected");
        QTest::newRow("nothing stored") << true << 0 << "AES-256";
        QTest::newRow("stored default") << true << int(ESymAlg::Serpent256) << "Serpent-256";
        QTest::newRow("stored default not used") << false << int(ESymAlg::Serpent256) << "AES-256";
        QTest::newRow("stored default not offered") << true << int(ESymAlg::Panama) << "AES-256";
    }

    // Not the algorithm chosen in the tool bar: the default, the stored one where it is used and offered.
    void algorithmDialogOpensOnTheDefault()
    {
        QFETCH(bool, useDefault);
        QFETCH(int, storedAlg);
        QFETCH(QString, preselected);
        {
            CAppSettings settings;
            settings.setValue(thisapp::kKeyUseDefaultAlgorithmAtStarting, useDefault);
            if (storedAlg != 0) {
                settings.setValue(thisapp::kKeyDefaultCryptoLibrary, 1);
                settings.setValue(thisapp::kKeyDefaultCryptoAlgorithm, storedAlg);
            }
        }
        SAlg const twofish{ECryptoLib::CryptoPP, ESymAlg::Twofish256};
        CTestWindow window;
        window.show();
        window.selectAlg(twofish);
        QString shown;
        CDialogScript cancelled{[&shown](QDialog& dialog) {
            shown = child<QListWidget>(dialog, "listWidgetSelectAlg")->currentItem()->text();
        }};
        window.ui().actionEncryption_SetAlgorithm->trigger();
        QVERIFY(cancelled.done());
        QCOMPARE(shown, preselected);
        QCOMPARE(window.selectedAlg(), twofish);

        // OK without a choice selects the preselection.
        CDialogScript accepted{[](QDialog& dialog) { clickOk(dialog); }};
        window.ui().actionEncryption_SetAlgorithm->trigger();
        QVERIFY(accepted.done());
        QCOMPARE(QString::fromStdString(window.cryptoAlgName(window.selectedAlg())), preselected);
        QCOMPARE(window.messageLine().text(), QString());
        QVERIFY(window.progress().isHidden());
    }

    void runningJobIgnoresKeysOfDisabledActions()
    {
        QString const input = path("busy.bin");
        QString const output = path("busy.enc");
        writeAll(input, sampleBytes(200000));
        CTestWindow window;
        window.openAnswer = path("other.txt");
        prepareAes256Job(window, input, output, CTestWindow::password("pw"));
        {
            std::lock_guard<nimbral::sync::ILockable> hold(window.jobLock());
            window.encrypt();
            QTRY_VERIFY(!window.ui().actionEncryption_Encrypt->isEnabled());
            QVERIFY(window.findChild<CSelectAlgFrame*>()->isEnabled());
            QString const shown = window.messageLine().text();
            for (int key : {int(Qt::Key_O), int(Qt::Key_N)})
                window.pressKey(key, Qt::ControlModifier);
            for (int key : {int(Qt::Key_F5), int(Qt::Key_F6)})
                window.pressKey(key, Qt::NoModifier);
            QCOMPARE(window.openAsked, 0);
            QCOMPARE(window.passwordAsked, 1);
            QCOMPARE(window.ui().lineEditInput->text(), input);
            QCOMPARE(window.ui().lineEditOutput->text(), output);
            QCOMPARE(window.messageLine().text(), shown);
            // Stop stays at hand.
            window.pressKey(Qt::Key_F8, Qt::NoModifier);
        }
        waitForEnd(window);
        QVERIFY(window.job().stopped);
        QVERIFY(window.findChild<CSelectAlgFrame*>()->isEnabled());
    }

    void stopStateEndsWithTheJob()
    {
        writeAll(path("s.txt"), sampleBytes(50000));
        CTestWindow window;
        window.show();
        QToolBar* toolBar = window.ui().toolBar;

        // Stop while idle.
        window.stop();
        window.ui().actionTools_ShowHideToolbar->trigger();
        QVERIFY(toolBar->isHidden());
        QVERIFY(!window.ui().actionTools_ShowHideToolbar->isChecked());
        window.ui().actionTools_ShowHideToolbar->trigger();
        QVERIFY(!toolBar->isHidden());

        // After a finished job a Stop must not freeze the caption that names the job's algorithm.
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        runJob(window, true, path("s.txt"), path("s.enc"), "pw");
        QCOMPARE(window.ui().labelOutputFileCaption->text(), QString("Output file (AES-256)"));
        window.stop();
        window.ui().lineEditOutput->setText(path("elsewhere.enc"));
        QCOMPARE(window.ui().labelOutputFileCaption->text(), QString("Output file"));

        // A stopped job: the tool bar answers again and the details tell the output as it is now.
        prepareAes256Job(window, path("s.txt"), path("stopped.enc"), CTestWindow::password("pw"));
        {
            std::lock_guard<nimbral::sync::ILockable> hold(window.jobLock());
            window.encrypt();
            window.stop();
        }
        waitForEnd(window);
        QVERIFY(window.job().stopped);
        QCOMPARE(window.ui().textEditOutputFileDetails->toPlainText(), thisapp::outputFileDetails(path("stopped.enc")));
        window.ui().actionTools_ShowHideToolbar->trigger();
        QVERIFY(toolBar->isHidden());
    }

    void passwordDialogTakesTheTypingAtOnce()
    {
        QByteArray const plain = sampleBytes(3000);
        writeAll(path("p.txt"), plain);
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        window.realSecretDialogs = true;
        QString message;
        CDialogScript typing{[&message](QDialog& dialog) {
            typeIntoFocus("s3cret");
            pressOnFocus(Qt::Key_Tab);
            typeIntoFocus("s3cret");
            message = child<QLabel>(dialog, "labelMsg")->text();
            clickOk(dialog);
        }};
        window.ui().lineEditInput->setText(path("p.txt"));
        window.ui().lineEditOutput->setText(path("p.enc"));
        window.encrypt();
        QVERIFY(typing.done());
        waitForEnd(window);
        QCOMPARE(message, QString());
        QCOMPARE(window.messageLine().text(), QString("File was encrypted successfully"));

        window.realSecretDialogs = false;
        runJob(window, false, path("p.enc"), path("p.dec"), "s3cret");
        QCOMPARE(readAll(path("p.dec")), plain);
    }

    // What is typed right after F5, before the dialog is up, reaches its password field in order, and none of it
    // reaches the window's own fields.
    void keysTypedBeforeTheDialogReachItsField()
    {
        QByteArray const plain = sampleBytes(3000);
        writeAll(path("t.txt"), plain);
        CAppSettings().setValue(thisapp::kKeyUseConfirmPassword, false);
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        window.realSecretDialogs = true;
        window.ui().lineEditInput->setText(path("t.txt"));
        window.ui().lineEditOutput->setText(path("t.enc"));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.ui().lineEditInput->setFocus();

        QString const password = QStringLiteral("Pw32-abcdef");
        QString inField;
        CDialogScript script{[&](QDialog& dialog) {
            auto* field = child<QLineEdit>(dialog, "lineEditPassword");
            QTRY_COMPARE(field->text().size(), password.size());
            inField = field->text();
            clickOk(dialog);
        }};
        // As the system delivers them: the key that starts the job, then the typing, all queued before the window
        // has handled the first.
        QWidget* focus = window.ui().lineEditInput;
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier));
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier));
        for (QChar const c : password) {
            int const key = c.toUpper().unicode();
            QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
            QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
        }
        QTRY_VERIFY(script.done());
        waitForEnd(window);
        QCOMPARE(inField, password);
        QCOMPARE(window.ui().lineEditInput->text(), path("t.txt"));
        QCOMPARE(window.messageLine().text(), QString("File was encrypted successfully"));

        window.realSecretDialogs = false;
        runJob(window, false, path("t.enc"), path("t.dec"), password.toStdString());
        QCOMPARE(readAll(path("t.dec")), plain);
    }

    // A window of its own, without a parent, that is gone once its pass is over.
    void keyDialogStartsEmptyWithTheIvFocused()
    {
        QByteArray const plain = sampleBytes(3000);
        writeAll(path("k.txt"), plain);
        QString const keyHex = QString(32 * 2, 'a');
        QString const ivHex = QString(16 * 2, 'b');
        CTestWindow window;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        window.realSecretDialogs = true;
        bool emptyAtStart = false;
        bool refusedEmpty = false;
        bool withoutParent = false;
        CDialogScript script{
            [](QDialog& dialog) { emit child<QLabel>(dialog, "labelAdvancedMode")->linkActivated("#"); },
            [&](QDialog& dialog) {
                auto* key = child<QPlainTextEdit>(dialog, "plainTextEditKey");
                auto* iv = child<QPlainTextEdit>(dialog, "plainTextEditIv");
                withoutParent = dialog.parentWidget() == nullptr;
                emptyAtStart
                    = key->toPlainText().isEmpty() && iv->toPlainText().isEmpty() && QApplication::focusWidget() == iv;
                clickOk(dialog);
                refusedEmpty = dialog.isVisible();
                iv->setFocus();
                typeIntoFocus(ivHex);
                pressOnFocus(Qt::Key_Tab);
                typeIntoFocus(keyHex);
                clickOk(dialog);
            }};
        window.ui().lineEditInput->setText(path("k.txt"));
        window.ui().lineEditOutput->setText(path("k.enc"));
        window.encrypt();
        QVERIFY(script.done());
        waitForEnd(window);
        QVERIFY(withoutParent);
        QVERIFY(emptyAtStart);
        QVERIFY(refusedEmpty);
        QCOMPARE(window.messageLine().text(), QString("File was encrypted successfully"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY2(!top->inherits("CSetKeyAndIvDialog"), "the key dialog outlived its pass");

        // The typed key, not a built-in one, opens the file.
        window.realSecretDialogs = false;
        decryptWithKey(window, path("k.enc"), path("k.dec"), std::vector<std::uint8_t>(32, 0xaa),
            std::vector<std::uint8_t>(16, 0xbb));
        QCOMPARE(readAll(path("k.dec")), plain);
    }

    void commandLineTakesAbsolutePaths()
    {
        writeAll(path("abs.txt"), sampleBytes(10));
        CTestWindow window;
        window.setCmdLine({"-ifile", path("abs.txt"), "-ofile", path("out/abs.bin")});
        window.show();
        QTRY_COMPARE(window.ui().lineEditInput->text(), path("abs.txt"));
        QCOMPARE(window.ui().lineEditOutput->text(), path("out/abs.bin"));
        QVERIFY(window.ui().textEditInputFileDetails->toPlainText().startsWith("File size: 10B\n"));
    }

    void foldersAndHomePageOpenTheRightAddress()
    {
        QString const folder = path("a #1?b");
        QVERIFY(QDir().mkpath(folder));
        CTestWindow window;
        window.ui().lineEditInput->setText(folder + "/in.txt");
        window.ui().lineEditOutput->setText(path("out.enc"));
        widgettest::UrlRecorder desktop({"file", "https"});
        window.ui().actionFile_InputDir->trigger();
        window.pressKey(Qt::Key_F10, Qt::ControlModifier);
        QTest::mouseClick(window.ui().buttonGotoInputDir, Qt::LeftButton);
        QCOMPARE(desktop.opened,
            (QList<QUrl>{
                QUrl::fromLocalFile(folder), QUrl::fromLocalFile(m_files->path()), QUrl::fromLocalFile(folder)}));
        QCOMPARE(desktop.opened.front().toLocalFile(), folder);

        desktop.opened.clear();
        window.ui().actionHelp_HomePage->trigger();
        QCOMPARE(desktop.opened.size(), 1);
        QString aboutLink;
        CDialogScript about{[&aboutLink](QDialog& dialog) {
            aboutLink = child<QLabel>(dialog, "labelHomePageUrl")->text();
            clickOk(dialog);
        }};
        window.ui().actionHelp_About->trigger();
        QVERIFY(about.done());
        QCOMPARE(desktop.opened.front(), QUrl(thisapp::aboutHomePageAddress()));
        QVERIFY2(aboutLink.contains("href=\"" + desktop.opened.front().toString()), qPrintable(aboutLink));
    }

    // The offscreen desktop has no program for any address, as a desktop without a browser or mail program; the
    // menu actions say nothing of it.
    void linksNoProgramOpensAreSilent_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("home page") << "actionHelp_HomePage";
        QTest::newRow("donate") << "actionHelp_Donate";
        QTest::newRow("support e-mail") << "actionHelp_SupportEmail";
        QTest::newRow("input folder") << "actionFile_InputDir";
    }

    void linksNoProgramOpensAreSilent()
    {
        QFETCH(QString, action);
        CTestWindow window;
        window.ui().lineEditInput->setText(path("in.txt"));
        window.findChild<QAction*>(action)->trigger();
        QCOMPARE(window.messageLine().text(), QString());
        QVERIFY(window.progress().isHidden());
    }

    // A window manager places a new window when it maps it, after the program showed it and before its first
    // expose. The command line's password dialog is placed by the window manager too, which knows it as the window's
    // own dialog, wherever the window was put.
    void commandLineJobDialogBelongsToThePlacedWindow()
    {
        writeAll(path("in.txt"), "x");
        CTestWindow window;
        window.realSecretDialogs = true;
        window.setCmdLine({"-ifile", path("in.txt"), "-ofile", path("in.txt.enc"), "-start"});
        QPoint const placed(120, 40);
        QPointer<QWindow> transientParent;
        CDialogScript script{
            [&transientParent](QDialog& dialog) { transientParent = dialog.windowHandle()->transientParent(); }};
        window.show();
        CPlaceBeforeExposing manager(window, placed);
        QTRY_VERIFY(script.done());
        QTRY_COMPARE(window.pos(), placed);
        QVERIFY(!transientParent.isNull());
        QCOMPARE(transientParent.data(), window.windowHandle());
    }

    void fileDialogsShowFilesWithoutADot()
    {
        writeAll(path("README"), "x");
        CTestWindow window;
        window.realFileDialogs = true;
        QStringList filters;
        CDialogScript choose{[&](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            filters = files.nameFilters();
            files.setDirectory(m_files->path());
            child<QLineEdit>(dialog, "fileNameEdit")->setText("README");
            dialog.accept(); // QFileDialog::accept, through the base
        }};
        window.ui().actionFile_AddFile->trigger();
        QVERIFY(choose.done());
        QCOMPARE(filters, QStringList{"All files (*)"});
        QCOMPARE(window.ui().lineEditInput->text(), path("README"));
    }

    // The choosers the start action opens are the program's own dialog, never a desktop's, so that keys typed blind
    // before one could be read are always kept from it; titles and filter are the window's.
    void startActionOpensTheProgramsOwnChooser_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<bool>("inputGiven");
        QTest::addColumn<QString>("title");
        QTest::newRow("encrypt, no input") << true << false << "Select file to encrypt";
        QTest::newRow("decrypt, no input") << false << false << "Select file to decrypt";
        QTest::newRow("encrypt, no output") << true << true << "Define output file";
    }
    void startActionOpensTheProgramsOwnChooser()
    {
        QFETCH(bool, encrypt);
        QFETCH(bool, inputGiven);
        QFETCH(QString, title);
        writeAll(path("in.txt"), "x");
        CTestWindow window;
        window.realFileDialogs = true;
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        window.ui().lineEditInput->setText(inputGiven ? path("in.txt") : QString());
        window.ui().lineEditOutput->clear();
        QString seenTitle;
        QStringList filters;
        bool own = false;
        CDialogScript cancel{[&](QDialog& dialog) {
            auto& files = static_cast<QFileDialog&>(dialog);
            seenTitle = files.windowTitle();
            filters = files.nameFilters();
            own = files.testOption(QFileDialog::DontUseNativeDialog);
        }};
        encrypt ? window.encrypt() : window.decrypt();
        QVERIFY(cancel.done());
        QCOMPARE(seenTitle, title);
        QCOMPARE(filters, QStringList{"All files (*)"});
        QVERIFY(own);
    }

    // Exit from the File menu ends the program as closing the window does: the last window closes and the
    // application's event loop returns.
    void exitFromTheMenuEndsTheEventLoop()
    {
        CTestWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        exitFromTheFileMenu(window);
    }

    // A settings file holding values that Qt decodes through QDataStream, each of which ended the program when Qt
    // decoded it (a list claiming 2^31 entries, an image-typed value, a list nested 100,000 deep), in [General] and in
    // a section of their own: the window comes up, OK in the options saves, twice, and File > Exit ends the program
    // as usual. The values stay in the file as they stood.
    void optionsOkWithValuesQtWouldDecodeThroughAStream()
    {
        QByteArray deep = "@Variant(";
        for (int i = 0; i < 100000; ++i)
            deep += R"(\0\0\0\t\0\0\0\x1)";
        deep += R"(\0\0\0\t\0\0\0\0))";
        QByteArray const claims = R"(@Variant(\0\0\0\t\x7f\xff\xff\xff))";
        QByteArray const image = R"(@Variant(\0\0\0\x41\0\0\0\0))";
        QByteArray const text = "[General]\nFoo=" + claims + "\nImage=" + image
            + "\nNetProxyLogin=CORP\\\\\nUseSalt=false\n\n" + "[Odd]\nDeep=" + deep + "\nList=a, " + claims + "\n";
        CAppSettings::settingsDir(0, CAppSettings::kProductId, true);
        {
            QFile file(CAppSettings().fileName());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(text), qint64(text.size()));
        }

        CTestWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.netProxy().login, std::string("CORP\\"));
        for (bool const salt : {true, false}) {
            CDialogScript ok{[](QDialog& dialog) {
                toggle(child<QCheckBox>(dialog, "checkBoxUseSalt"));
                clickOk(dialog);
            }};
            window.ui().actionTools_Options->trigger();
            QVERIFY(ok.done());
            QCOMPARE(CAppSettings().value(thisapp::kKeyUseSalt).toBool(), salt);
        }
        QByteArray const saved = [] {
            QFile file(CAppSettings().fileName());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QList<QByteArray> const keptLines{"\nFoo=" + claims + "\n", "\nImage=" + image + "\n",
            QByteArray("\nNetProxyLogin=CORP\\\\\n"), "\n[Odd]\nDeep=" + deep + "\nList=a, " + claims + "\n"};
        for (QByteArray const& kept : keptLines)
            QVERIFY2(saved.contains(kept), kept.left(60).constData());
        QCOMPARE(CAppSettings().value("Foo", "absent").toString(), QString("absent"));

        // The keyboard back to the window once the dialog has gone, as the window manager gives it.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        exitFromTheFileMenu(window);
    }

    void menusOpenWithAltAndTheirLetter()
    {
        CTestWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.ui().menuFile->title(), QString("&File"));
        QTest::keyClick(window.windowHandle(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(window.ui().menuFile->isVisible());
    }

private:
    QString path(QString const& name) const { return m_files->filePath(name); }

    // Exit from the File menu, typed as a user does: the application's event loop returns 0 and the window is gone.
    void exitFromTheFileMenu(CTestWindow& window)
    {
        bool menuOpened = false;
        QTimer::singleShot(0, &window, [&] {
            QTest::keyClick(window.windowHandle(), Qt::Key_F, Qt::AltModifier);
            QTRY_VERIFY(window.ui().menuFile->isVisible());
            menuOpened = true;
            QTest::keyClick(window.ui().menuFile, Qt::Key_E);
        });
        // A window that stays open fails the test instead of holding it.
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        deadline.start(30000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(menuOpened);
        QVERIFY(window.isHidden());
    }

    static void storeRewrite(bool rewrite) { CAppSettings().setValue(thisapp::kKeyRewriteOutputFile, rewrite); }

    void waitForEnd(CTestWindow& window)
    {
        int const before = window.finished;
        QTRY_VERIFY_WITH_TIMEOUT(window.finished > before, 60000);
    }

    // AES-256 selected, the two paths entered and the answer queued for the next secret dialog.
    void prepareAes256Job(
        CTestWindow& window, QString const& input, QString const& output, CTestWindow::PasswordTurn turn)
    {
        window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
        window.passwordTurns.push_back(std::move(turn));
        window.ui().lineEditInput->setText(input);
        window.ui().lineEditOutput->setText(output);
    }

    // A decryption through the key and IV dialog, reached by the password dialog's link.
    void decryptWithKey(CTestWindow& window, QString const& input, QString const& output,
        std::vector<std::uint8_t> const& key, std::vector<std::uint8_t> const& iv)
    {
        window.passwordTurns.push_back(&CTestWindow::switchToKey);
        window.keyTurns.push_back([key, iv](CTestWindow::SSecretAskRef ask) {
            ask.key = key;
            ask.iv = iv;
            return CTestWindow::keyAnswer();
        });
        window.ui().lineEditInput->setText(input);
        window.ui().lineEditOutput->setText(output);
        window.decrypt();
        waitForEnd(window);
    }

    // A folder with the mode and owner given (the mode set after the making, beyond the creation mask).
    static bool makeFolder(QString const& path, mode_t mode, uid_t owner, gid_t group)
    {
        QByteArray const name = QFile::encodeName(path);
        struct stat info = {};
        bool const there = ::stat(name.constData(), &info) == 0 || ::mkdir(name.constData(), 0700) == 0;
        return there && ::chown(name.constData(), owner, group) == 0 && ::chmod(name.constData(), mode) == 0;
    }
    static bool makeFileOf(QString const& path, QByteArray const& bytes, mode_t mode, uid_t owner, gid_t group)
    {
        writeAll(path, bytes);
        QByteArray const name = QFile::encodeName(path);
        return ::chown(name.constData(), owner, group) == 0 && ::chmod(name.constData(), mode) == 0;
    }

    // An encryption of input into output in a new window with the options set to delete the input (asking first
    // where confirm, answered Yes), its home at home, by this process or by a forked child that has become the
    // ordinary user; prepare sets the window up further. The message line and the input's details, joined by "|".
    std::string encryptDeletingInput(bool ordinaryUser, QString const& home, QString const& input,
        QString const& output, bool confirm, std::function<void(CTestWindow&)> const& prepare = {})
    {
        std::function<std::string()> const run = [&]() -> std::string {
            qputenv("HOME", QFile::encodeName(home));
            {
                CAppSettings settings;
                settings.setValue(thisapp::kKeyDeleteSourceFileAfterEncryption, true);
                settings.setValue(thisapp::kKeyConfirmDeleteSourceFileAfterEncryption, confirm);
            }
            CTestWindow window;
            window.yesNoAnswer = true;
            if (prepare)
                prepare(window);
            window.selectAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256});
            runJob(window, true, input, output, "pw");
            return (window.messageLine().text() + "|" + window.ui().textEditInputFileDetails->toPlainText())
                .toStdString();
        };
        QByteArray const saved = qgetenv("HOME");
        std::string const answer
            = ordinaryUser ? qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, run).text : run();
        qputenv("HOME", saved);
        return answer;
    }

    void runJob(CTestWindow& window, bool encrypt, QString const& input, QString const& output, std::string pw)
    {
        window.ui().lineEditInput->setText(input);
        window.ui().lineEditOutput->setText(output);
        window.passwordTurns.push_back(CTestWindow::password(pw));
        if (encrypt)
            window.encrypt();
        else
            window.decrypt();
        waitForEnd(window);
    }

    QTemporaryDir m_home;
    QTemporaryDir m_dir;
    std::unique_ptr<QTemporaryDir> m_files;
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
