// Keys typed after F5, on a real X server with a window manager: the window, its dialogs and the keyboard as
// a user meets them. xdotool types from outside the program; the test looks at where every key went.
#include "mainwindow/MainWindow.h"
#include "options/AppSettings.h"
#include "tables/SettingsKeys.h"
#include "widgets/SelectAlgFrame.h"

#include "widgets/ServerTime.h"
#include "widgets/TypingGuard.h"

#include "ui_MainWindow.h"

#include "DialogTestSupport.h"
#include "X11KeyRecorder.h"
#include "X11Session.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;

QString const kPassword = QStringLiteral("Pw32-abcdef");
// Generous: CI machines may be slow and busy; none of these is a measure of speed.
constexpr int kDeadlineMs = 60000;

// The window with what its secret dialogs handed back recorded.
class CRecordingWindow : public CMainWindow
{
public:
    std::vector<std::string> passwords;
    std::vector<std::vector<std::uint8_t>> keys;
    std::vector<std::vector<std::uint8_t>> ivs;

    Ui_CMainWindow& ui() { return *m_ui; }
    void selectAes256() { m_selectAlgFrame->setSelectedCryptoAlg({ECryptoLib::CryptoPP, ESymAlg::Aes256}); }
    bool running() { return m_thread.isRunning(); }

protected:
    EPasswordAnswer askPassword(SSecretAsk& ask) override
    {
        EPasswordAnswer const answer = CMainWindow::askPassword(ask);
        if (answer == EPasswordAnswer::Password)
            passwords.push_back(ask.password);
        return answer;
    }
    EKeyAndIvAnswer askKeyAndIv(SSecretAsk& ask) override
    {
        EKeyAndIvAnswer const answer = CMainWindow::askKeyAndIv(ask);
        if (answer == EKeyAndIvAnswer::KeyAndIv) {
            keys.push_back(ask.key);
            ivs.push_back(ask.iv);
        }
        return answer;
    }
};

xcb_connection_t* qtConnection()
{
    return static_cast<xcb_connection_t*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("connection"));
}

// A request to the server and its reply, on the program's own connection: events come in order, so once the reply is
// in, so is every event the server had made for the program before.
void roundTrip()
{
    std::free(xcb_get_input_focus_reply(qtConnection(), xcb_get_input_focus(qtConnection()), nullptr));
}

// Until every event the server has for this program is in, and handled: a round more covers what the program itself
// sent on in between (keys passed on to a dialog).
void syncWithServer()
{
    for (int round = 0; round < 3; ++round) {
        roundTrip();
        QTest::qWait(50);
    }
}

// xdotool on the test's display, typing into whatever has the keyboard focus.
class CTyping
{
public:
    void start(QStringList const& arguments)
    {
        m_process.reset(new QProcess);
        m_process->setProcessChannelMode(QProcess::ForwardedChannels);
        m_process->start(QStringLiteral("xdotool"), arguments);
    }
    bool started() const { return m_process != nullptr; }
    // Until xdotool has sent every key and the server has made its events, without handling any of them here: the
    // program meets them only at its next look at its events.
    bool typeUnseen()
    {
        if (!m_process || !m_process->waitForFinished(kDeadlineMs))
            return false;
        if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0)
            return false;
        // A reply to a request sent after the keys: they are on their way to the program.
        roundTrip();
        return true;
    }
    // Until xdotool has sent every key and the events the server made of them have been handled here.
    bool settle()
    {
        // Events are handled meanwhile, so the keys meet the program while it opens its dialogs.
        if (!m_process || !QTest::qWaitFor([this] { return m_process->state() == QProcess::NotRunning; }, kDeadlineMs))
            return false;
        if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0)
            return false;
        syncWithServer();
        return true;
    }

private:
    std::unique_ptr<QProcess> m_process;
};

// Key names for xdotool: one "key" command sends them all, in order, without a pause.
QStringList keyNames(QString const& text)
{
    QStringList names;
    for (QChar const c : text) {
        if (c == '-')
            names << "minus";
        else if (c == '.')
            names << "period";
        else if (c.isUpper())
            names << "shift+" + QString(c.toLower());
        else
            names << QString(c);
    }
    return names;
}

QStringList pressKeys(QStringList const& names)
{
    return QStringList{"key", "--delay", "0"} + names;
}

// The password, once or with its confirmation after a Tab, and Return.
QStringList passwordKeys(bool confirm)
{
    QStringList names = keyNames(kPassword);
    if (confirm)
        names += QStringList{"Tab"} + keyNames(kPassword);
    return names << "Return";
}

// The X server's time now, in its milliseconds (a round trip).
quint32 serverTime()
{
    return quint32(quintptr(
        QGuiApplication::platformNativeInterface()->nativeResourceForScreen("gettimestamp", qApp->primaryScreen())));
}

// How a typing went by the X server's own times of its key presses (modifiers included), against the typing guard's
// rules: a burst is dropped only where every key came less than the burst gap after the one before and the first came
// within the chooser's first second; a name typed slowly passes only where every key came at least that gap after the
// one before. xdotool on a busy machine may not keep the pace asked of it, and then the rule that applies is another.
struct STyped
{
    std::vector<std::uint32_t> presses;

    bool isBlindBurstFor(quint32 chooserShownAt) const
    {
        if (presses.empty() || thisapp::serverTimeSince(chooserShownAt, presses.front()) >= kGuard)
            return false;
        for (std::size_t k = 1; k < presses.size(); ++k) {
            if (thisapp::serverTimeSince(presses[k - 1], presses[k]) >= kBurstGap)
                return false;
        }
        return true;
    }
    bool isPacedApart() const
    {
        for (std::size_t k = 1; k < presses.size(); ++k) {
            if (thisapp::serverTimeSince(presses[k - 1], presses[k]) < kBurstGap)
                return false;
        }
        return true;
    }
    // The first key's time from the chooser's start, then every key's from the one before, in milliseconds.
    QString describe(quint32 chooserShownAt) const
    {
        QStringList gaps;
        for (std::size_t k = 0; k < presses.size(); ++k)
            gaps << QString::number(thisapp::serverTimeSince(k == 0 ? chooserShownAt : presses[k - 1], presses[k]));
        return QStringLiteral("first key %1 ms after the chooser's start, then %2")
            .arg(gaps.value(0), gaps.mid(1).join(QStringLiteral(" ")));
    }

private:
    static constexpr qint32 kGuard = qint32(thisapp::CTypingGuard::kGuardMs);
    static constexpr qint32 kBurstGap = qint32(thisapp::CTypingGuard::kBurstGapMs);
};

// Tries a typing whose outcome depends on the pace kept a few times: an attempt whose recorded times put it under
// another rule tells nothing, and is made again.
constexpr int kPaceAttempts = 5;

// Makes attempts until one sets again to false, the test has failed, or kPaceAttempts were made; mayTryAgain is false
// for the last.
void attemptAtPace(std::function<void(bool mayTryAgain, bool& again)> const& attempt)
{
    bool again = true;
    for (int made = 1; again && made <= kPaceAttempts && !QTest::currentTestFailed(); ++made)
        attempt(made < kPaceAttempts, again);
}

// Notes every dialog that is shown, and runs a step on each once it is active (one the held keys close at once may
// never get there); a dialog its step leaves open is rejected, so the window's exec() always returns.
class CDialogWatch : public QObject
{
public:
    using Step = std::function<void(QDialog&)>;

    explicit CDialogWatch(Step step)
        : m_step(std::move(step))
    {
        qApp->installEventFilter(this);
    }
    ~CDialogWatch() override { qApp->removeEventFilter(this); }

    QStringList seen;
    // The X server's time as each was shown, in the order of seen.
    QList<quint32> shownAt;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog == nullptr || !dialog->isWindow())
            return false;
        if (event->type() == QEvent::Show) {
            seen << QString::fromLatin1(dialog->metaObject()->className());
            shownAt << serverTime();
        }
        if (event->type() == QEvent::WindowActivate && !m_stepped.contains(dialog)) {
            m_stepped << dialog;
            // Run from the dialog's own event loop, not from inside its activation.
            QTimer::singleShot(0, this, [this, running = QPointer<QDialog>(dialog)] { runStep(running); });
        }
        return false;
    }

private:
    void runStep(QPointer<QDialog> dialog)
    {
        if (dialog.isNull() || !dialog->isVisible())
            return;
        m_step(*dialog);
        if (!dialog.isNull() && dialog->isVisible())
            dialog->reject();
    }

    Step m_step;
    QList<QDialog*> m_stepped;
};

using dialogtest::child;

// The text of every key press that reaches a widget of a window not on the screen, or of the main window: keys that
// reach neither the dialog on the screen nor the type-ahead. Made before the window holds keys, so it sees only what
// the holding lets through.
class CKeysOffTheDialog : public QObject
{
public:
    explicit CKeysOffTheDialog(QWidget& window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~CKeysOffTheDialog() override { qApp->removeEventFilter(this); }

    QString texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        QWidget const* top = static_cast<QWidget*>(watched)->window();
        if (top == &m_window || !top->isVisible())
            texts += static_cast<QKeyEvent*>(event)->text();
        return false;
    }

private:
    QWidget& m_window;
};

bool isFileChooser(QDialog& dialog)
{
    return qobject_cast<QFileDialog*>(&dialog) != nullptr;
}

bool isPasswordDialog(QDialog& dialog)
{
    return dialog.inherits("CSetPasswordDialog");
}

bool isKeyDialog(QDialog& dialog)
{
    return dialog.inherits("CSetKeyAndIvDialog");
}

// Whether the dialog shows the line that says keys typed before it were dropped.
bool tellsOfDroppedKeys(QDialog& dialog)
{
    QString const notice = QStringLiteral("Keys typed before this window appeared or in its first second were ignored, "
                                          "and so was typing that ran on from them without a pause");
    for (QLabel const* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == notice && !label->isHidden())
            return true;
    }
    return false;
}

// The window in a program of its own, so that the test can stop it as a busy machine does: the child side. It says
// "ready <window>" once its window is active, "shown <server time>" when a file chooser is shown and "active" once
// that has the keyboard; on "report" it answers with what its chooser and window hold, on "quit" it closes its dialogs
// and ends. Asked to, it stops itself as soon as the chooser has been sent to the screen, before it can learn that
// the chooser has the keyboard.
class CWindowChild : public QObject
{
public:
    CWindowChild(CRecordingWindow& window, bool stopWhenShown)
        : m_window(window)
        , m_stopWhenShown(stopWhenShown)
        , m_commands(STDIN_FILENO, QSocketNotifier::Read)
    {
        connect(&m_commands, &QSocketNotifier::activated, this, [this] { onCommand(); });
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (qobject_cast<QFileDialog*>(watched) == nullptr)
            return false;
        if (event->type() == QEvent::Show) {
            say(QStringLiteral("shown %1").arg(serverTime()));
        } else if (event->type() == QEvent::ShowToParent && m_stopWhenShown) {
            // The request to map it is on its way to the server; the focus will come while this program stands.
            xcb_flush(qtConnection());
            say(QStringLiteral("stopping"));
            raise(SIGSTOP);
        } else if (event->type() == QEvent::WindowActivate)
            say(QStringLiteral("active"));
        return false;
    }

private:
    static void say(QString const& line)
    {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }

    void onCommand()
    {
        char buffer[64] = {};
        ssize_t const got = read(STDIN_FILENO, buffer, sizeof(buffer) - 1);
        QByteArray const command = QByteArray(buffer, got > 0 ? int(got) : 0).trimmed();
        if (command == "report") {
            syncWithServer();
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QString const name
                = chooser != nullptr ? chooser->findChild<QLineEdit*>("fileNameEdit")->text() : QString();
            say(QStringLiteral("chooser=%1 name=%2 output=%3")
                    .arg(chooser != nullptr ? "open" : "closed", name, m_window.ui().lineEditOutput->text()));
        } else if (command == "quit" || got <= 0) {
            m_commands.setEnabled(false);
            closeAll();
        }
    }

    // Each dialog rejected ends its own loop; the window's action goes on and may show the next.
    void closeAll()
    {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            QTimer::singleShot(10, this, [this] { closeAll(); });
            return;
        }
        if (m_window.running()) {
            QTimer::singleShot(10, this, [this] { closeAll(); });
            return;
        }
        qApp->quit();
    }

    CRecordingWindow& m_window;
    bool const m_stopWhenShown;
    QSocketNotifier m_commands;
};

int runWindowChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A file chooser saves a bare name into the current folder: the test's.
    if (argc < 3 || !QDir::setCurrent(QString::fromLocal8Bit(argv[2])))
        return 2;
    CRecordingWindow window;
    window.selectAes256();
    window.ui().lineEditInput->setText(QDir::current().filePath("in.txt"));
    window.ui().lineEditOutput->setText(QString());
    window.show();
    if (!QTest::qWaitFor([&window] { return window.isActiveWindow(); }, kDeadlineMs))
        return 3;
    window.ui().lineEditInput->setFocus();
    CWindowChild child(window, argc > 3 && std::strcmp(argv[3], "--stop-when-shown") == 0);
    std::printf("ready %llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    int const result = app.exec();
    x11test::keepGraphicsDriversLoaded();
    return result;
}

// The parent side: the window's program, started, stopped and let go on.
class CWindowProgram
{
public:
    ~CWindowProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            go();
            m_process.kill();
            m_process.waitForFinished(kDeadlineMs);
        }
    }

    bool start(QString const& folder, bool stopWhenShown)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setReadChannel(QProcess::StandardOutput);
        m_process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        QObject::connect(&m_process, &QProcess::readyReadStandardError,
            [this] { std::fputs(m_process.readAllStandardError().constData(), stderr); });
        QStringList arguments{QStringLiteral("--window-child"), folder};
        if (stopWhenShown)
            arguments << QStringLiteral("--stop-when-shown");
        m_process.start(QCoreApplication::applicationFilePath(), arguments);
        QString const ready = line(QStringLiteral("ready "));
        m_window = ready.mid(6).toULong();
        return m_window != 0;
    }

    // The next line from the program that begins with prefix; empty when none comes in time.
    QString line(QString const& prefix)
    {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                while (found.isEmpty() && m_process.canReadLine()) {
                    QString const next = QString::fromUtf8(m_process.readLine()).trimmed();
                    if (next.startsWith(prefix))
                        found = next;
                }
                return !found.isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            kDeadlineMs);
        return found;
    }

    // Whether another window of the program than its main window has the keyboard on the server.
    bool dialogHasKeyboard() const
    {
        xcb_get_input_focus_reply_t* focus
            = xcb_get_input_focus_reply(qtConnection(), xcb_get_input_focus(qtConnection()), nullptr);
        bool has = false;
        if (focus != nullptr && focus->focus != XCB_NONE && focus->focus != 1 /* pointer root */
            && focus->focus != m_window)
            has = pidOf(focus->focus) == m_process.processId();
        std::free(focus);
        return has;
    }

    void stop() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void go() { ::kill(pid_t(m_process.processId()), SIGCONT); }

    // Whether the stop has taken hold: the process runs no more.
    bool stopped() const
    {
        QFile status(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        QByteArray const text = status.readAll();
        int const afterName = text.lastIndexOf(')');
        return afterName > 0 && text.mid(afterName + 2, 1) == "T";
    }

    QString report()
    {
        m_process.write("report\n");
        return line(QStringLiteral("chooser="));
    }

    // Asks until the program reports what is expected, or the deadline passes; the last report. A dialog closed by a
    // key is left only once the program is back in its loop, and the window goes on from there.
    QString reportOnceSettled(QString const& expected)
    {
        QString last;
        (void)QTest::qWaitFor(
            [&] {
                last = report();
                return last == expected || m_process.state() == QProcess::NotRunning;
            },
            kDeadlineMs);
        return last;
    }

    bool quit()
    {
        m_process.write("quit\n");
        return QTest::qWaitFor([this] { return m_process.state() == QProcess::NotRunning; }, kDeadlineMs)
            && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    static qint64 pidOf(xcb_window_t window)
    {
        char const name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            qtConnection(), xcb_intern_atom(qtConnection(), 0, sizeof(name) - 1, name), nullptr);
        qint64 pid = -1;
        if (atom != nullptr) {
            xcb_get_property_reply_t* property = xcb_get_property_reply(qtConnection(),
                xcb_get_property(qtConnection(), 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            if (property != nullptr && xcb_get_property_value_length(property) == 4)
                pid = *static_cast<quint32 const*>(xcb_get_property_value(property));
            std::free(property);
        }
        std::free(atom);
        return pid;
    }

    QProcess m_process;
    WId m_window = 0;
};

// When the test stops the window's program after its file chooser is shown.
enum EStop
{
    OnceActive,
    OnTheServer,
    WhenSent
};

} // namespace

class TypeAheadX11Test : public QObject
{
    Q_OBJECT

public:
    TypeAheadX11Test(pid_t windowManager, x11test::CX11KeyRecorder& keyRecorder)
        : m_windowManager(windowManager)
        , m_keyRecorder(keyRecorder)
    { }

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        // A file chooser saves a bare name into the current folder: that is the test's folder.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        QFile::remove(CAppSettings().fileName());
        QFile input(path("in.txt"));
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write(QByteArray(5000, 'x'));
    }

    // The password typed at once goes into the password dialog, in order, confirmation field included.
    void passwordTypedAtOnceReachesThePasswordDialog_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmation off") << false;
        QTest::newRow("confirmation on") << true;
    }
    void passwordTypedAtOnceReachesThePasswordDialog()
    {
        QFETCH(bool, confirm);
        CRecordingWindow& window = openWindow(confirm, path("out.enc"));
        QVERIFY(window.isActiveWindow());

        CTyping keys;
        QString leftInField;
        CDialogWatch watch([&](QDialog& dialog) {
            // The typed Return closes a dialog that got every key; one left open shows what it got instead.
            if (!QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, kDeadlineMs))
                leftInField = child<QLineEdit>(dialog, "lineEditPassword")->text();
        });
        keys.start(pressKeys(QStringList{"F5"} + passwordKeys(confirm)));
        QTRY_VERIFY_WITH_TIMEOUT(!watch.seen.isEmpty() && !window.running(), kDeadlineMs);
        QVERIFY(keys.settle());

        QCOMPARE(watch.seen, QStringList{"CSetPasswordDialog"});
        QCOMPARE(leftInField, QString());
        QCOMPARE(window.passwords, std::vector<std::string>{kPassword.toStdString()});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path("out.enc")).size() > 5000, kDeadlineMs);
        QCOMPARE(window.ui().lineEditInput->text(), path("in.txt"));
        QCOMPARE(filesInFolder(), (QStringList{"in.txt", "out.enc"}));
    }

    // With the output field empty a file chooser opens first: the keys typed before it could be read never reach it,
    // nor the password dialog after it; typed at once, or at a person's pace from a moment after F5 on.
    void keysTypedBeforeAFileChooserAreDropped_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("firstKeyMs");
        QTest::addColumn<int>("keyGapMs");
        QTest::newRow("at once, confirmation off") << false << 0 << 0;
        QTest::newRow("at once, confirmation on") << true << 0 << 0;
        QTest::newRow("paced from 0.05 s, confirmation on") << true << 50 << 70;
        QTest::newRow("paced from 0.3 s, confirmation off") << false << 300 << 70;
        QTest::newRow("paced from 0.6 s, confirmation on") << true << 600 << 70;
    }
    void keysTypedBeforeAFileChooserAreDropped()
    {
        QFETCH(bool, confirm);
        QFETCH(int, firstKeyMs);
        QFETCH(int, keyGapMs);
        attemptAtPace([&](bool mayTryAgain, bool& again) {
            typeBeforeAFileChooser(confirm, firstKeyMs, keyGapMs, mayTryAgain, again);
        });
    }

    // A user who reads the file chooser and then types a name is not held up: the name and its Return reach it. One
    // who starts while the chooser may not have been read yet, but types at a reading pace, loses at most the first
    // key, and the chooser says so.
    void nameTypedOnPurposeReachesTheFileChooser_data()
    {
        QTest::addColumn<QString>("firstKeyAfter");
        QTest::addColumn<int>("keyGapMs");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("after a pause, fast") << "1.3" << 70 << QStringList{"named.enc"};
        // 450 ms between keys: well above the guard's 250 ms, so a busy machine that hands the keys on late does not
        // make them look like a burst.
        QTest::newRow("from 0.9 s, slowly") << "0.9" << 450 << QStringList{"named.enc", "amed.enc"};
    }
    void nameTypedOnPurposeReachesTheFileChooser()
    {
        QFETCH(QString, firstKeyAfter);
        QFETCH(int, keyGapMs);
        QFETCH(QStringList, names);
        attemptAtPace([&](bool mayTryAgain, bool& again) {
            typeANameOnPurpose(firstKeyAfter, keyGapMs, names, mayTryAgain, again);
        });
    }

    // Keys typed at once after "Show advanced options" go to the key and IV dialog, not to the password dialog it
    // replaces: typed while the one goes and the other comes, or met by the program only after it has handled the
    // link, while the server still sends them to the password dialog (a busy machine gets to the link late).
    void keysAfterTheLinkReachTheKeyDialog_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("metAfterTheLink");
        QTest::newRow("confirmation off") << false << false;
        QTest::newRow("confirmation on") << true << false;
        QTest::newRow("met after the link, still sent to the password dialog") << false << true;
    }
    void keysAfterTheLinkReachTheKeyDialog()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, metAfterTheLink);
        CRecordingWindow& window = openWindow(confirm, path("key.enc"));
        QVERIFY(window.isActiveWindow());
        QString const keyHex(64, 'a');
        QString const ivHex(32, 'b');

        CTyping f5;
        CTyping keys;
        QString inKeyField;
        QString inIvField;
        CDialogWatch watch([&](QDialog& dialog) {
            if (isPasswordDialog(dialog)) {
                QVERIFY(f5.settle());
                QStringList const typed = pressKeys(keyNames(ivHex) + QStringList{"Tab"} + keyNames(keyHex));
                if (metAfterTheLink) {
                    keys.start(typed);
                    QVERIFY(keys.typeUnseen());
                }
                emit child<QLabel>(dialog, "labelAdvancedMode")->linkActivated("#");
                if (metAfterTheLink) {
                    // Met now, before the program makes the key dialog.
                    QVERIFY(keys.settle());
                } else {
                    // Typed while the password dialog goes and the key dialog comes.
                    QTimer::singleShot(0, [&keys, typed] { keys.start(typed); });
                }
            } else if (isKeyDialog(dialog)) {
                auto* key = child<QPlainTextEdit>(dialog, "plainTextEditKey");
                auto* iv = child<QPlainTextEdit>(dialog, "plainTextEditIv");
                // Until every key has come, or it is clear that some never will; then whatever else was on its way.
                (void)QTest::qWaitFor(
                    [&] { return key->toPlainText().size() + iv->toPlainText().size() >= 96; }, kDeadlineMs);
                QTRY_VERIFY_WITH_TIMEOUT(keys.started(), kDeadlineMs);
                QVERIFY(keys.settle());
                inKeyField = key->toPlainText();
                inIvField = iv->toPlainText();
                QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
            }
        });
        f5.start(pressKeys({"F5"}));
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen.size() == 2 && !window.running(), kDeadlineMs);

        QCOMPARE(watch.seen, (QStringList{"CSetPasswordDialog", "CSetKeyAndIvDialog"}));
        QCOMPARE(inKeyField, keyHex);
        QCOMPARE(inIvField, ivHex);
        QVERIFY(window.passwords.empty());
        QCOMPARE(window.keys, std::vector<std::vector<std::uint8_t>>{std::vector<std::uint8_t>(32, 0xaa)});
        QCOMPARE(window.ivs, std::vector<std::vector<std::uint8_t>>{std::vector<std::uint8_t>(16, 0xbb)});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path("key.enc")).size() > 5000, kDeadlineMs);
    }

    void keysInTransitWhenThePasswordDialogHidesAreDropped_data()
    {
        QTest::addColumn<QString>("closedBy");
        QTest::newRow("Return, the job starts") << "Return";
        QTest::newRow("Escape, no job") << "Escape";
    }

    // Keys typed while the password dialog is on the screen that the program meets only after the key that closes it
    // were meant for it, and go with it: they join neither the password nor the window's fields, whether a job starts
    // or not.
    void keysInTransitWhenThePasswordDialogHidesAreDropped()
    {
        QFETCH(QString, closedBy);
        CRecordingWindow& window = openWindow(false, path("out.enc"));
        QVERIFY(window.isActiveWindow());
        CKeysOffTheDialog offTheDialog(window);

        CTyping f5;
        CTyping keys;
        CDialogWatch watch([&](QDialog& dialog) {
            QVERIFY(f5.settle());
            QVERIFY(isPasswordDialog(dialog));
            // All on their way before the program meets the first of them.
            keys.start(pressKeys(keyNames(kPassword) + QStringList{closedBy, "x", "y", "z"}));
            QVERIFY(keys.typeUnseen());
            QVERIFY(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, kDeadlineMs));
        });
        f5.start(pressKeys({"F5"}));
        QTRY_VERIFY_WITH_TIMEOUT(
            !watch.seen.isEmpty() && QApplication::activeModalWidget() == nullptr && !window.running(), kDeadlineMs);
        syncWithServer();

        QCOMPARE(watch.seen, QStringList{"CSetPasswordDialog"});
        QCOMPARE(offTheDialog.texts, QString());
        QCOMPARE(window.ui().lineEditInput->text(), path("in.txt"));
        QCOMPARE(window.ui().lineEditOutput->text(), path("out.enc"));
        if (closedBy == "Return") {
            QCOMPARE(window.passwords, std::vector<std::string>{kPassword.toStdString()});
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path("out.enc")).size() > 5000, kDeadlineMs);
        } else {
            QVERIFY(window.passwords.empty());
            QCOMPARE(filesInFolder(), QStringList{"in.txt"});
        }
    }

    // The program stalls right after its file chooser is on the screen (stopped, as a busy machine or a swapped-out
    // process would hold it) while the user types. A password and Return typed blind at once are dropped however late
    // the program gets to them: nothing in the name field, no output named, no file made of them. A name typed after a
    // pause passes, also when the program gets to it only after the stall, and the job writes that file. The program
    // stops once it has seen the chooser become active, or as soon as the server gives the chooser the keyboard, or
    // itself as soon as it has sent the chooser to the screen (so it learns of the keyboard only after the stall).
    void keysTypedWhileTheProgramStallsAreJudgedByWhenTheyWereTyped_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::addColumn<bool>("burstInStall");
        QTest::newRow("burst, stopped once the chooser is active") << int(OnceActive) << true;
        QTest::newRow("burst, stopped as the server gives the chooser the keyboard") << int(OnTheServer) << true;
        QTest::newRow("burst, stopped as the chooser is sent to the screen") << int(WhenSent) << true;
        QTest::newRow("name after a pause, stopped once the chooser is active") << int(OnceActive) << false;
        QTest::newRow("name after a pause, stopped as the server gives the chooser the keyboard")
            << int(OnTheServer) << false;
        QTest::newRow("name after a pause, stopped as the chooser is sent to the screen") << int(WhenSent) << false;
    }
    void keysTypedWhileTheProgramStallsAreJudgedByWhenTheyWereTyped()
    {
        QFETCH(int, stopAt);
        QFETCH(bool, burstInStall);
        CAppSettings settings;
        settings.setValue(thisapp::kKeyUseConfirmPassword, false);
        settings.setValue(thisapp::kKeyUseOutputFileAutogenerator, false);
        settings.sync();
        QString const named = path("named.enc");
        QStringList const nameKeys = QStringList{"key", "--delay", "70"} + keyNames("named.enc") << "Return";

        // A burst must be typed within the chooser's first second to be one; a machine too busy to type it that soon
        // makes the attempt tell nothing, and it is made again.
        constexpr int kAttempts = 5;
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            CWindowProgram program;
            QVERIFY(program.start(m_dir->path(), stopAt == WhenSent));
            CTyping f5;
            f5.start(pressKeys({"F5"}));
            QString const shown = program.line(QStringLiteral("shown "));
            QVERIFY(!shown.isEmpty());
            quint32 const shownAt = shown.mid(6).toUInt();
            if (stopAt == OnceActive) {
                QVERIFY(!program.line(QStringLiteral("active")).isEmpty());
                program.stop();
            } else if (stopAt == OnTheServer) {
                QVERIFY(QTest::qWaitFor([&] { return program.dialogHasKeyboard(); }, kDeadlineMs));
                program.stop();
            } else {
                QVERIFY(!program.line(QStringLiteral("stopping")).isEmpty());
            }
            QVERIFY(QTest::qWaitFor([&] { return program.stopped(); }, kDeadlineMs));
            // The keys go to the chooser, not to the window behind it.
            QVERIFY(QTest::qWaitFor([&] { return program.dialogHasKeyboard(); }, kDeadlineMs));

            CTyping keys;
            if (burstInStall) {
                keys.start(pressKeys(passwordKeys(false)));
                QVERIFY(keys.settle());
                quint32 const typedBy = serverTime();
                qint32 const took = thisapp::serverTimeSince(shownAt, typedBy);
                if (took >= 900 && attempt < kAttempts) {
                    qInfo("The burst took %d ms from the chooser's start; typed again.", took);
                    continue;
                }
                // Stalled on for a while after the burst, as in the reports.
                QTest::qWait(1500);
            } else {
                keys.start(QStringList{"sleep", "1.5"} + nameKeys);
                QVERIFY(keys.settle());
            }
            QVERIFY(program.stopped());
            program.go();

            if (burstInStall) {
                // Every key the program had is handled by now: the chooser holds none of them.
                QCOMPARE(program.report(), QStringLiteral("chooser=open name= output="));
                // The user reads the chooser, then names the output.
                CTyping name;
                name.start(QStringList{"sleep", "0.5"} + nameKeys);
                QVERIFY(name.settle());
            }
            QString const expected = QStringLiteral("chooser=closed name= output=") + named;
            QCOMPARE(program.reportOnceSettled(expected), expected);
            // The password dialog follows; the job writes the file the user named, and no other.
            CTyping password;
            password.start(pressKeys(passwordKeys(false)));
            QVERIFY(password.settle());
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(named).size() > 5000, kDeadlineMs);
            QVERIFY(program.quit());
            QCOMPARE(filesInFolder(), (QStringList{"in.txt", "named.enc"}));
            return;
        }
    }

    // A desktop slow to put the file chooser on the screen: the window manager stands still for a while after F5, and
    // a burst typed blind runs on past the chooser's first second. Its keys reach the window until the chooser has
    // the keyboard, then the chooser: they are one burst, and none of it reaches the chooser.
    void burstRunningOnIntoALateChooserIsDropped()
    {
        attemptAtPace([this](bool mayTryAgain, bool& again) { typeIntoALateChooser(mayTryAgain, again); });
    }

    void cleanup() { m_window.reset(); }

private:
    // One attempt of keysTypedBeforeAFileChooserAreDropped; again is set where the keys were not typed as a blind
    // burst, the product let some through by its rule for that, and another attempt may be made.
    void typeBeforeAFileChooser(bool confirm, int firstKeyMs, int keyGapMs, bool mayTryAgain, bool& again)
    {
        again = false;
        CRecordingWindow& window = openWindow(confirm, QString());
        QVERIFY(window.isActiveWindow());

        CTyping keys;
        QString inNameField = QStringLiteral("(not seen)");
        QString inPasswordField = QStringLiteral("(not seen)");
        bool toldOfDroppedKeys = false;
        CDialogWatch watch([&](QDialog& dialog) {
            QVERIFY(keys.settle());
            if (isFileChooser(dialog)) {
                inNameField = child<QLineEdit>(dialog, "fileNameEdit")->text();
                toldOfDroppedKeys = tellsOfDroppedKeys(dialog);
                child<QLineEdit>(dialog, "fileNameEdit")->setText(path("chosen.enc"));
                dialog.accept();
            } else if (isPasswordDialog(dialog)) {
                inPasswordField = child<QLineEdit>(dialog, "lineEditPassword")->text();
            }
        });
        (void)m_keyRecorder.takePresses();
        keys.start(pressKeys({"F5"}) + QStringList{"sleep", QString::number(firstKeyMs / 1000.0)}
            + QStringList{"key", "--delay", QString::number(keyGapMs)} + passwordKeys(confirm));
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen.size() == 2 && QApplication::activeModalWidget() == nullptr, kDeadlineMs);
        QVERIFY(keys.settle());

        QCOMPARE(watch.seen, (QStringList{"QFileDialog", "CSetPasswordDialog"}));
        bool const allDropped = inNameField.isEmpty() && toldOfDroppedKeys && inPasswordField.isEmpty()
            && window.passwords.empty() && window.ui().lineEditOutput->text() == path("chosen.enc");
        again = !allDropped && burstToTypeAgain(watch.shownAt.value(0), mayTryAgain);
        if (again)
            return;
        QCOMPARE(inNameField, QString());
        QVERIFY(toldOfDroppedKeys);
        QCOMPARE(inPasswordField, QString());
        QVERIFY(window.passwords.empty());
        QCOMPARE(window.ui().lineEditOutput->text(), path("chosen.enc"));
        QCOMPARE(window.ui().lineEditInput->text(), path("in.txt"));
        QCOMPARE(filesInFolder(), QStringList{"in.txt"});
    }

    // One attempt of nameTypedOnPurposeReachesTheFileChooser; again is set where a name meant to be typed slowly
    // came with keys closer together than a burst's gap (the rule for a burst applies to them then), the chooser took
    // another name by that rule, and another attempt may be made.
    void typeANameOnPurpose(
        QString const& firstKeyAfter, int keyGapMs, QStringList const& names, bool mayTryAgain, bool& again)
    {
        again = false;
        CRecordingWindow& window = openWindow(false, QString());
        QVERIFY(window.isActiveWindow());

        CTyping f5;
        CTyping name;
        QString leftInNameField;
        bool toldOfDroppedKeys = false;
        STyped typed;
        CDialogWatch watch([&](QDialog& dialog) {
            if (!isFileChooser(dialog))
                return;
            (void)m_keyRecorder.takePresses();
            name.start(
                QStringList{"sleep", firstKeyAfter, "key", "--delay", QString::number(keyGapMs)} + keyNames("named.enc")
                << "Return");
            QVERIFY(name.settle());
            typed.presses = m_keyRecorder.takePresses();
            toldOfDroppedKeys = tellsOfDroppedKeys(dialog);
            if (dialog.isVisible())
                leftInNameField = child<QLineEdit>(dialog, "fileNameEdit")->text();
        });
        f5.start(pressKeys({"F5"}));
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen.size() == 2 && QApplication::activeModalWidget() == nullptr, kDeadlineMs);

        QCOMPARE(watch.seen, (QStringList{"QFileDialog", "CSetPasswordDialog"}));
        QCOMPARE(leftInNameField, QString());
        // The chooser opens in the folder it was last left in.
        QString const taken = QFileInfo(window.ui().lineEditOutput->text()).fileName();
        bool const slowly = keyGapMs >= thisapp::CTypingGuard::kBurstGapMs;
        if (!names.contains(taken) && slowly && !typed.isPacedApart() && mayTryAgain) {
            qInfo("Not typed slowly (%s): typed again.", qPrintable(typed.describe(watch.shownAt.value(0))));
            again = true;
            return;
        }
        if (!names.contains(taken))
            qInfo("Typed: %s.", qPrintable(typed.describe(watch.shownAt.value(0))));
        QVERIFY2(names.contains(taken), qPrintable(taken));
        QCOMPARE(toldOfDroppedKeys, taken != QStringLiteral("named.enc"));
    }

    // One attempt of burstRunningOnIntoALateChooserIsDropped; again as for typeBeforeAFileChooser.
    void typeIntoALateChooser(bool mayTryAgain, bool& again)
    {
        again = false;
        CRecordingWindow& window = openWindow(false, QString());
        QVERIFY(window.isActiveWindow());
        struct SWindowManagerStill
        {
            pid_t pid;
            explicit SWindowManagerStill(pid_t manager)
                : pid(manager)
            {
                ::kill(pid, SIGSTOP);
            }
            ~SWindowManagerStill() { ::kill(pid, SIGCONT); }
        };
        auto still = std::make_unique<SWindowManagerStill>(m_windowManager);

        CTyping keys;
        QString inNameField = QStringLiteral("(not seen)");
        bool toldOfDroppedKeys = false;
        CDialogWatch watch([&](QDialog& dialog) {
            QVERIFY(keys.settle());
            if (isFileChooser(dialog)) {
                inNameField = child<QLineEdit>(dialog, "fileNameEdit")->text();
                toldOfDroppedKeys = tellsOfDroppedKeys(dialog);
            }
        });
        // Typed fast and long enough to run on well past the window manager's return.
        QString const text = kPassword.repeated(8);
        // The chooser's first second passes while it cannot be on the screen; its own loop runs meanwhile.
        QTimer shown;
        QObject::connect(&shown, &QTimer::timeout, [&] {
            if (!watch.seen.contains("QFileDialog"))
                return;
            shown.stop();
            QTimer::singleShot(1300, [&] { still.reset(); });
        });
        shown.start(20);
        (void)m_keyRecorder.takePresses();
        keys.start(pressKeys({"F5"}) + QStringList{"key", "--delay", "30"} + keyNames(text) << "Return");
        QTRY_VERIFY_WITH_TIMEOUT(
            !watch.seen.isEmpty() && !still && QApplication::activeModalWidget() == nullptr, kDeadlineMs);
        QVERIFY(keys.settle());
        bool const allDropped
            = inNameField.isEmpty() && toldOfDroppedKeys && window.ui().lineEditOutput->text().isEmpty();
        again = !allDropped && burstToTypeAgain(watch.shownAt.value(0), mayTryAgain);
        if (again)
            return;

        QCOMPARE(watch.seen, QStringList{"QFileDialog"});
        QCOMPARE(inNameField, QString());
        QVERIFY(toldOfDroppedKeys);
        QCOMPARE(window.ui().lineEditOutput->text(), QString());
        QCOMPARE(filesInFolder(), QStringList{"in.txt"});
    }

    // Where the keys typed since F5 were not all dropped: whether that is because they were not typed as a blind burst
    // (the server's times of the keys after F5 say so) and the attempt is to be made again. What was typed is told
    // either way.
    bool burstToTypeAgain(quint32 chooserShownAt, bool mayTryAgain)
    {
        STyped typed{m_keyRecorder.takePresses()};
        if (!typed.presses.empty())
            typed.presses.erase(typed.presses.begin());
        bool const typeAgain = mayTryAgain && !typed.isBlindBurstFor(chooserShownAt);
        qInfo("Typed: %s.%s", qPrintable(typed.describe(chooserShownAt)),
            typeAgain ? " Not a blind burst: typed again." : "");
        return typeAgain;
    }

    QString path(QString const& name) const { return m_dir->filePath(name); }

    QStringList filesInFolder() const
    {
        QStringList names;
        QDirIterator files(m_dir->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext())
            names << QDir(m_dir->path()).relativeFilePath(files.next());
        names.sort();
        return names;
    }

    // The window on the screen and active, AES-256 chosen, its input set and the output as given, with the keyboard
    // focus in its input field as a user leaves it.
    CRecordingWindow& openWindow(bool confirm, QString const& output)
    {
        CAppSettings settings;
        settings.setValue(thisapp::kKeyUseConfirmPassword, confirm);
        settings.setValue(thisapp::kKeyUseOutputFileAutogenerator, false);
        m_window.reset(new CRecordingWindow);
        CRecordingWindow& window = *m_window;
        window.selectAes256();
        window.ui().lineEditInput->setText(path("in.txt"));
        window.ui().lineEditOutput->setText(output);
        window.show();
        // The caller checks that it became active.
        (void)QTest::qWaitFor([&window] { return window.isActiveWindow(); }, kDeadlineMs);
        window.ui().lineEditInput->setFocus();
        return window;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CRecordingWindow> m_window;
    pid_t const m_windowManager;
    x11test::CX11KeyRecorder& m_keyRecorder;
};

int main(int argc, char** argv)
{
    // The window in a program of its own, on the display of the test that started it.
    if (argc >= 2 && std::strcmp(argv[1], "--window-child") == 0)
        return runWindowChild(argc, argv);
    // The display is the test's own, started before the application connects to it.
    x11test::CX11Session session;
    if (!session.start()) {
        std::fprintf(stderr, "FAIL: no X display for the test: %s\n", session.error().c_str());
        return 1;
    }
    x11test::CX11KeyRecorder keyRecorder(session.display());
    if (!keyRecorder.isRecording()) {
        std::fprintf(stderr, "FAIL: the X display of the test reports no raw key presses (XInput 2)\n");
        return 1;
    }
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    TypeAheadX11Test test(session.windowManager(), keyRecorder);
    int const result = QTest::qExec(&test, argc, argv);
    x11test::keepGraphicsDriversLoaded();
    return result;
}

#include "TypeAheadX11Test.moc"
