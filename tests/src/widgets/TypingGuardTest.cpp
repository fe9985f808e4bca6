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
// keys were dropped. The guard's clock is the test's, so each key comes at the time a row gives.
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

    static SDialog guardedDialog(thisapp::CTypingGuard::Clock clock)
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
        thisapp::CTypingGuard::guard(made.dialog.get(), std::move(clock));
        return made;
    }

private slots:
    // Each row types "abc..." at the given times, in milliseconds from the guard's start, and Return after them.
    void keysOfABlindBurstAreDroppedAndDeliberateOnesPass_data()
    {
        QTest::addColumn<qint64>("activatedAt");
        QTest::addColumn<QList<qint64>>("keyTimes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");

        // Never activated again: the guard starts at 0.
        qint64 const none = -1;
        QTest::newRow("burst begun at 0.2 s, running on past the first second")
            << none << QList<qint64>{200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400} << QString()
            << false;
        QTest::newRow("burst begun at 0.9 s")
            << none << QList<qint64>{900, 1000, 1100, 1200, 1300} << QString() << false;
        QTest::newRow("burst begun at 1.1 s")
            << none << QList<qint64>{1100, 1200, 1300, 1400} << QStringLiteral("abc") << true;
        QTest::newRow("pause inside a burst: what follows the pause passes")
            << none << QList<qint64>{200, 300, 400, 700, 800, 900} << QStringLiteral("de") << true;
        QTest::newRow("slow typist beginning at 0.9 s: only the first key is lost")
            << none << QList<qint64>{900, 1200, 1500, 1800, 2100} << QStringLiteral("bcd") << true;
        QTest::newRow("gaps just short of a pause keep the burst")
            << none << QList<qint64>{200, 449, 698, 947, 1196} << QString() << false;
        QTest::newRow("a gap of a pause ends the burst")
            << none << QList<qint64>{200, 450, 500} << QStringLiteral("b") << true;
        QTest::newRow("slow typist beginning at 1.1 s loses nothing")
            << none << QList<qint64>{1100, 1400, 1700} << QStringLiteral("ab") << true;
        QTest::newRow("activation at 0.5 s: a burst begun at 1.2 s is dropped")
            << qint64(500) << QList<qint64>{1200, 1300, 1400} << QString() << false;
        QTest::newRow("activation at 0.5 s: a key at 1.6 s passes")
            << qint64(500) << QList<qint64>{1600, 1700} << QStringLiteral("a") << true;
    }

    void keysOfABlindBurstAreDroppedAndDeliberateOnesPass()
    {
        QFETCH(qint64, activatedAt);
        QFETCH(QList<qint64>, keyTimes);
        QFETCH(QString, name);
        QFETCH(bool, accepted);

        qint64 now = 0;
        SDialog made = guardedDialog([&now] { return now; });
        QVERIFY(made.dialog != nullptr);
        if (activatedAt >= 0) {
            now = activatedAt;
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(made.dialog.get(), &activate);
        }
        for (int i = 0; i < keyTimes.size(); ++i) {
            now = keyTimes[i];
            bool const last = i + 1 == keyTimes.size();
            QTest::keyClick(made.name, last ? Qt::Key_Return : Qt::Key(Qt::Key_A + i));
        }

        QCOMPARE(made.name->text(), name);
        QCOMPARE(made.dialog->result() == QDialog::Accepted, accepted);
        // The user learns of every key dropped, and is not told of any when none was.
        bool const dropped = name.size() + (accepted ? 1 : 0) < keyTimes.size();
        QCOMPARE(made.notice->isHidden(), !dropped);
    }
};

QTEST_MAIN(TypingGuardTest)
#include "TypingGuardTest.moc"
