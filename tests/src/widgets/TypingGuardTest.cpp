#include "widgets/TypingGuard.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QList<qint64>)

// A guarded dialog as a file chooser is: a name field, a default button that Return presses, and the line that says
// keys were dropped. The guard's clock is the test's, so each key is typed and handled at the times a row gives.
class TypingGuardTest : public QObject
{
    Q_OBJECT

private:
    struct SDialog
    {
        std::unique_ptr<QDialog> dialog = std::make_unique<QDialog>();
        QLineEdit* name = nullptr;
        QLabel* notice = nullptr;
    };

    static SDialog guardedDialog(thisapp::CTypingGuard::Clock clock, thisapp::CTypingGuard::EKeyTimes keyTimes)
    {
        SDialog made;
        auto* layout = new QVBoxLayout(made.dialog.get());
        made.name = new QLineEdit;
        layout->addWidget(made.name);
        auto* ok = new QPushButton(QStringLiteral("OK"));
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, made.dialog.get(), &QDialog::accept);
        layout->addWidget(ok);
        made.notice = thisapp::CTypingGuard::newNotice(made.dialog.get());
        layout->addWidget(made.notice);
        made.dialog->show();
        // Shown and active before the guard starts; a row that activates it later sends the activation itself.
        if (!QTest::qWaitForWindowActive(made.dialog.get()))
            return SDialog();
        made.name->setFocus();
        thisapp::CTypingGuard::guard(made.dialog.get(), std::move(clock), keyTimes);
        return made;
    }

    // A key pressed and let go in the dialog's name field as Qt delivers a typed one: first the question whether it
    // is a shortcut, then the press, all with the time the key was typed (0: none).
    static void typeKey(SDialog& made, Qt::Key key, ulong typedAt)
    {
        QString const text = key == Qt::Key_Return ? QStringLiteral("\r") : QString(QChar('a' + (key - Qt::Key_A)));
        for (QEvent::Type const type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, text);
            event.setTimestamp(typedAt);
            QApplication::sendEvent(made.name, &event);
        }
    }

private slots:
    // Each row types "abc..." at the given times, in milliseconds from the guard's start, and Return after them. The
    // keys carry the time they were typed as a display server stamps them; a row may have the program get to them all
    // at once, later (a stall), or judge them by when they are handled, where keys carry no time.
    void keysOfABlindBurstAreDroppedAndDeliberateOnesPass_data()
    {
        QTest::addColumn<QList<qint64>>("keyTimes");
        // When the program handles every key: -1, as each is typed.
        QTest::addColumn<qint64>("handledAt");
        QTest::addColumn<bool>("stamped");
        // When the dialog is activated again, -1 for never: it starts the guard again only where keys carry no time.
        QTest::addColumn<qint64>("activatedAt");
        // When the last key of a burst dropped before the dialog had the keyboard was typed; -1 for none.
        QTest::addColumn<qint64>("burstBefore");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");

        qint64 const none = -1;
        QTest::newRow("burst begun at 0.2 s, running on past the first second")
            << QList<qint64>{200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400} << none << true
            << none << none << QString() << false;
        QTest::newRow("burst begun at 0.9 s")
            << QList<qint64>{900, 1000, 1100, 1200, 1300} << none << true << none << none << QString() << false;
        QTest::newRow("burst begun at 1.1 s")
            << QList<qint64>{1100, 1200, 1300, 1400} << none << true << none << none << QStringLiteral("abc") << true;
        QTest::newRow("pause inside a burst: what follows the pause passes") << QList<qint64>{200, 300, 400, 700, 800,
            900} << none << true << none << none << QStringLiteral("de") << true;
        QTest::newRow("slow typist beginning at 0.9 s: only the first key is lost") << QList<qint64>{900, 1200, 1500,
            1800, 2100} << none << true << none << none << QStringLiteral("bcd") << true;
        QTest::newRow("gaps just short of a pause keep the burst")
            << QList<qint64>{200, 449, 698, 947, 1196} << none << true << none << none << QString() << false;
        QTest::newRow("a gap of a pause ends the burst")
            << QList<qint64>{200, 450, 500} << none << true << none << none << QStringLiteral("b") << true;
        QTest::newRow("slow typist beginning at 1.1 s loses nothing")
            << QList<qint64>{1100, 1400, 1700} << none << true << none << none << QStringLiteral("ab") << true;
        // The program stalls right after the dialog is shown and meets the keys together afterwards.
        QTest::newRow("stall: a burst typed at 0.2 s and handled at 1.6 s is dropped")
            << QList<qint64>{200, 230, 260, 290} << qint64(1600) << true << none << none << QString() << false;
        QTest::newRow("stall: a burst typed at 0.9 s and handled at 3 s is dropped")
            << QList<qint64>{900, 950, 1000, 1050, 1100} << qint64(3000) << true << none << none << QString() << false;
        QTest::newRow("stall: a name typed after a pause and handled at 3 s passes")
            << QList<qint64>{1300, 1350, 1400} << qint64(3000) << true << none << none << QStringLiteral("ab") << true;
        QTest::newRow("stall: the burst is dropped, a name typed after a pause passes") << QList<qint64>{200, 250, 300,
            900, 950} << qint64(3000) << true << none << none << QStringLiteral("d") << true;
        // The activation of the dialog is not stamped by the server: it does not move the guard's start.
        QTest::newRow("activation at 0.5 s: a key typed at 1.2 s passes")
            << QList<qint64>{1200, 1300, 1400} << none << true << qint64(500) << none << QStringLiteral("ab") << true;
        QTest::newRow("burst typed into the window behind until 0.9 s runs on at 1.1 s")
            << QList<qint64>{1100, 1200, 1300} << none << true << none << qint64(900) << QString() << false;
        QTest::newRow("burst typed into the window behind ended 0.3 s before the first key")
            << QList<qint64>{1100, 1200, 1300} << none << true << none << qint64(800) << QStringLiteral("ab") << true;
        QTest::newRow("burst typed into the window behind within the first second keeps its start")
            << QList<qint64>{600, 1100, 1200} << none << true << none << qint64(100) << QStringLiteral("b") << true;
        // Keys that carry no time are judged by when they are handled.
        QTest::newRow("unstamped: burst begun at 0.9 s")
            << QList<qint64>{900, 1000, 1100, 1200, 1300} << none << false << none << none << QString() << false;
        QTest::newRow("unstamped: burst begun at 1.1 s")
            << QList<qint64>{1100, 1200, 1300, 1400} << none << false << none << none << QStringLiteral("abc") << true;
        QTest::newRow("unstamped: activation at 0.5 s, a burst begun at 1.2 s is dropped")
            << QList<qint64>{1200, 1300, 1400} << none << false << qint64(500) << none << QString() << false;
        QTest::newRow("unstamped: activation at 0.5 s, a key at 1.6 s passes")
            << QList<qint64>{1600, 1700} << none << false << qint64(500) << none << QStringLiteral("a") << true;
    }

    void keysOfABlindBurstAreDroppedAndDeliberateOnesPass()
    {
        QFETCH(QList<qint64>, keyTimes);
        QFETCH(qint64, handledAt);
        QFETCH(bool, stamped);
        QFETCH(qint64, activatedAt);
        QFETCH(qint64, burstBefore);
        QFETCH(QString, name);
        QFETCH(bool, accepted);

        // A server's clock is far from 0 (0 is "no time"); its 32 bits wrap under the guard's start here, too.
        qint64 const serverStart = 0xffffffffLL - 700;
        qint64 now = serverStart;
        SDialog made = guardedDialog([&now] { return now; },
            stamped ? thisapp::CTypingGuard::EKeyTimes::Stamped : thisapp::CTypingGuard::EKeyTimes::Handled);
        QVERIFY(made.dialog != nullptr);
        auto serverTime = [&](qint64 ms) { return ulong(quint32(serverStart + ms)); };
        if (burstBefore >= 0)
            thisapp::CTypingGuard::continueBurst(made.dialog.get(), serverTime(burstBefore));
        if (activatedAt >= 0) {
            now = serverStart + activatedAt;
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(made.dialog.get(), &activate);
        }
        for (int i = 0; i < keyTimes.size(); ++i) {
            now = serverStart + (handledAt >= 0 ? handledAt : keyTimes[i]);
            bool const last = i + 1 == keyTimes.size();
            typeKey(made, last ? Qt::Key_Return : Qt::Key(Qt::Key_A + i), stamped ? serverTime(keyTimes[i]) : 0);
        }

        QCOMPARE(made.name->text(), name);
        QCOMPARE(made.dialog->result() == QDialog::Accepted, accepted);
        // The user learns of every key the dialog dropped, and is not told of any when none was.
        bool const dropped = name.size() + (accepted ? 1 : 0) < keyTimes.size();
        QCOMPARE(made.notice->isHidden(), !dropped);
    }
};

QTEST_MAIN(TypingGuardTest)
#include "TypingGuardTest.moc"
