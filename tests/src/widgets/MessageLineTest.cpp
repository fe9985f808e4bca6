#include "widgets/MessageLine.h"

#include <QLabel>
#include <QPalette>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// A message line on a tab page, below a spacer, as on the options dialog's network page: the window grows for a
// wrapped message only when the page has no room left for it.
class MessageLineTest : public QObject
{
    Q_OBJECT

private:
    QString const kLongMessage = QStringLiteral(
        "Failed to check network connection. The server or the proxy did not answer in time. Error: Operation "
        "timed out after 30003 milliseconds with 0 out of 0 bytes received (50/28).");

    struct SWindow
    {
        std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
        QLabel* line = nullptr;
        QPalette palette;
    };

    static SWindow windowWithLine(int height)
    {
        SWindow made;
        auto* tabs = new QTabWidget;
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addStretch();
        auto* frame = new QFrame;
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(0, 0, 0, 0);
        made.line = new QLabel;
        frameLayout->addWidget(made.line);
        pageLayout->addWidget(frame);
        tabs->addTab(page, QStringLiteral("page"));
        (new QVBoxLayout(made.window.get()))->addWidget(tabs);
        thisapp::setUpMessageLine(made.line, made.palette);
        made.window->resize(240, height);
        return made;
    }

private slots:
    void windowGrowsOnlyWhenThePageHasNoRoom_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("grows");
        QTest::newRow("room on the page") << 400 << false;
        QTest::newRow("no room") << 80 << true;
    }

    void windowGrowsOnlyWhenThePageHasNoRoom()
    {
        QFETCH(int, height);
        QFETCH(bool, grows);
        SWindow made = windowWithLine(height);
        made.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(made.window.get()));
        int const shownHeight = made.window->height();

        thisapp::showLineMessage(made.line, made.palette, Qt::red, kLongMessage);

        QCOMPARE(made.window->height() > shownHeight, grows);
        QVERIFY(made.line->height() >= made.line->heightForWidth(made.line->width()));
        QVERIFY(made.line->height() > made.line->fontMetrics().height());
        QCOMPARE(made.line->palette().color(made.line->foregroundRole()), QColor(Qt::red));
    }

    // A message given while its page is not in front gets its room when the page comes to the front.
    void hiddenLineGetsItsRoomWhenShown()
    {
        SWindow made = windowWithLine(80);
        auto* tabs = made.window->findChild<QTabWidget*>();
        tabs->insertTab(0, new QWidget, QStringLiteral("front"));
        tabs->setCurrentIndex(0);
        made.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(made.window.get()));
        thisapp::showLineMessage(made.line, made.palette, Qt::red, kLongMessage);
        tabs->setCurrentIndex(1);
        QVERIFY(made.line->height() >= made.line->heightForWidth(made.line->width()));
    }
};

QTEST_MAIN(MessageLineTest)
#include "MessageLineTest.moc"
