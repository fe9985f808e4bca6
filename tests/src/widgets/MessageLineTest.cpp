#include "widgets/MessageLine.h"
#include "widgets/MessageLabel.h"
#include "widgets/ProgressBarFrame.h"

#include "DrawCounter.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMainWindow>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

#include <functional>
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
        CMessageLabel* line = nullptr;
        QPalette palette;
    };

    // A path of 2,882 characters without spaces: folders whose names are piece over and over, up to 200 characters
    // long.
    static QString longPath(QString const& piece)
    {
        QString path;
        while (path.size() < 2882) {
            QString folder;
            while (folder.size() < 200)
                folder += piece;
            path += QLatin1Char('/') + folder.left(200);
        }
        return path.left(2882);
    }

    // The lines of the text as the line draws them: the width of the widest, and whether every line but the last
    // ends at a space.
    struct SShownLines
    {
        qreal widest = 0;
        bool endAtSpaces = true;
    };

    static SShownLines shownLines(QLabel* line)
    {
        // Drawing lays the text out as shown.
        line->grab();
        SShownLines shown;
        QTextDocument const* document = line->findChild<QTextDocument*>();
        for (QTextBlock block = document->begin(); block != document->end(); block = block.next()) {
            QTextLayout const* layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                QTextLine const text = layout->lineAt(i);
                shown.widest = std::max(shown.widest, text.naturalTextWidth());
                int const end = text.textStart() + text.textLength();
                if (i + 1 < layout->lineCount() && block.text().at(end - 1) != QLatin1Char(' '))
                    shown.endAtSpaces = false;
            }
        }
        return shown;
    }

    // The tip shown for the line when the mouse rests on it; null when none is.
    static QLabel* shownTip(QLabel* line)
    {
        QPoint const middle = line->rect().center();
        QHelpEvent ask(QEvent::ToolTip, middle, line->mapToGlobal(middle));
        QApplication::sendEvent(line, &ask);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("qtooltip_label") && window->isVisible())
                return qobject_cast<QLabel*>(window);
        }
        return nullptr;
    }

    // The tip's text as it reads.
    static QString tipText(QLabel const& tip)
    {
        QString text
            = Qt::mightBeRichText(tip.text()) ? QTextDocumentFragment::fromHtml(tip.text()).toPlainText() : tip.text();
        return text.remove(QLatin1Char('\n'));
    }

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
        made.line = new CMessageLabel;
        frameLayout->addWidget(made.line);
        pageLayout->addWidget(frame);
        tabs->addTab(page, QStringLiteral("page"));
        (new QVBoxLayout(made.window.get()))->addWidget(tabs);
        thisapp::setUpMessageLine(made.line, made.palette);
        made.window->resize(240, height);
        return made;
    }

    // Whether the text from position on, to the end of its line, lies within what the line's scroll area shows.
    static bool shownInArea(QLabel* line, int position)
    {
        // Drawing lays the text out as shown.
        line->grab();
        QTextDocument const* document = line->findChild<QTextDocument*>();
        QTextBlock const block = document->findBlock(position);
        QTextLine const text = block.layout()->lineForTextPosition(position - block.position());
        if (!text.isValid())
            return false;
        QRect const contents = line->contentsRect();
        // The label centres its text vertically in what it has.
        qreal const top = contents.top() + (contents.height() - document->size().height()) / 2
            + block.layout()->position().y() + text.y();
        QWidget const* viewport = line->parentWidget();
        int const shownTop = line->mapTo(viewport, QPoint(0, int(top))).y();
        return shownTop >= 0 && shownTop + text.height() <= viewport->height();
    }

    static QScrollArea* areaOf(QLabel* line)
    {
        return line->parentWidget() != nullptr ? qobject_cast<QScrollArea*>(line->parentWidget()->parentWidget())
                                               : nullptr;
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

    void windowReturnsToItsPlaceAndSize_data()
    {
        QTest::addColumn<QString>("after");
        QTest::newRow("a short message") << QStringLiteral("Failed.");
        QTest::newRow("cleared") << QString();
    }

    // A window near the screen's bottom is moved up to grow for a long message; once the message no longer needs
    // the room, it is where and as high as it was.
    void windowReturnsToItsPlaceAndSize()
    {
        QFETCH(QString, after);
        SWindow made = windowWithLine(80);
        made.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(made.window.get()));
        QRect const area = made.window->screen()->availableGeometry();
        QPoint const place(area.left() + 20, area.bottom() - made.window->frameGeometry().height() - 10);
        made.window->move(place);
        int const height = made.window->height();

        thisapp::showLineMessage(made.line, made.palette, Qt::red, kLongMessage + kLongMessage + kLongMessage);
        QVERIFY(made.window->height() > height);
        QVERIFY(made.window->pos() != place);
        QVERIFY(area.contains(made.window->frameGeometry()));

        thisapp::showLineMessage(made.line, made.palette, Qt::red, after);
        QCOMPARE(made.window->pos(), place);
        QCOMPARE(made.window->height(), height);
    }

    void windowFitsAgainForItsScreen_data()
    {
        QTest::addColumn<bool>("resolution");
        QTest::newRow("moved to another screen") << false;
        QTest::newRow("the screen's resolution changed") << true;
    }

    // Text drawn larger on the window's new screen needs more room than the message had. The offscreen platform has
    // one screen of a fixed size, so the test gives the notice the platform gives for the change.
    void windowFitsAgainForItsScreen()
    {
        QFETCH(bool, resolution);
        SWindow made = windowWithLine(80);
        made.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(made.window.get()));
        thisapp::showLineMessage(made.line, made.palette, Qt::red, kLongMessage);
        int const height = made.window->height();

        QFont larger = made.line->font();
        larger.setPointSize(larger.pointSize() * 3 / 2);
        made.line->setFont(larger);
        QScreen* screen = made.window->screen();
        if (resolution)
            emit screen->logicalDotsPerInchChanged(screen->logicalDotsPerInch());
        else
            emit made.window->windowHandle()->screenChanged(screen);

        QVERIFY(made.window->height() > height);
        QVERIFY(made.line->height() >= made.line->heightForWidth(made.line->width()));
    }

    void longMessageScrollsWithinTheScreen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("End") << QStringLiteral("End");
        QTest::newRow("Ctrl+End") << QStringLiteral("Ctrl+End");
        QTest::newRow("Page Down") << QStringLiteral("Page Down");
        QTest::newRow("wheel") << QStringLiteral("wheel");
        QTest::newRow("scroll bar") << QStringLiteral("scroll bar");
    }

    // A message taller than the room the screen leaves: the window grows to that room and no further, and the
    // message scrolls in its area, from its first word to its last sentence, by keys, wheel and bar. Once a short
    // message follows, the window is where and as high as it was, and nothing scrolls.
    void longMessageScrollsWithinTheScreen()
    {
        QFETCH(QString, how);
        QString const closing = QStringLiteral("Copy the one you want back over the output file, or delete them.");
        QString message;
        while (message.size() < 9000)
            message += longPath(QStringLiteral("Sicherung")).left(400) + QStringLiteral(" holds older contents. ");
        message += closing;
        SWindow made = windowWithLine(80);
        made.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(made.window.get()));
        QRect const area = made.window->screen()->availableGeometry();
        QPoint const place = made.window->pos();
        int const height = made.window->height();

        thisapp::showLineMessage(made.line, made.palette, Qt::red, message);

        QVERIFY(area.contains(made.window->frameGeometry()));
        QScrollArea* scroll = areaOf(made.line);
        QVERIFY(scroll != nullptr);
        QScrollBar* bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(bar->maximum() > 0);
        QVERIFY(made.line->height() >= made.line->heightForWidth(made.line->width()));
        QVERIFY(shownInArea(made.line, 0));
        int const end = int(message.size() - closing.size());
        QVERIFY(!shownInArea(made.line, end));
        QCOMPARE(scroll->focusPolicy(), Qt::StrongFocus);

        if (how == QLatin1String("End")) {
            QTest::keyClick(made.line, Qt::Key_End);
        } else if (how == QLatin1String("Ctrl+End")) {
            scroll->setFocus();
            QTest::keyClick(scroll, Qt::Key_End, Qt::ControlModifier);
        } else if (how == QLatin1String("Page Down")) {
            for (int i = 0; i < 1000 && bar->value() < bar->maximum(); ++i)
                QTest::keyClick(made.line, Qt::Key_PageDown);
        } else if (how == QLatin1String("wheel")) {
            // Over the text, as the system gives it: the line passes the wheel on to the area it is in. (A wheel
            // event made by a program is not passed on, so it goes to the area's view of the line here.)
            QWidget* view = scroll->viewport();
            QPoint const middle = view->rect().center();
            for (int i = 0; i < 1000 && bar->value() < bar->maximum(); ++i) {
                QWheelEvent wheel(middle, view->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(view, &wheel);
            }
        } else {
            bar->setValue(bar->maximum());
        }
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(shownInArea(made.line, end));
        QVERIFY(!shownInArea(made.line, 0));
        QVERIFY(area.contains(made.window->frameGeometry()));

        thisapp::showLineMessage(made.line, made.palette, Qt::red, QStringLiteral("Failed."));
        QCOMPARE(made.window->pos(), place);
        QCOMPARE(made.window->height(), height);
        QTRY_VERIFY(!bar->isVisible());
        QCOMPARE(scroll->focusPolicy(), Qt::NoFocus);
    }

    void aWaitingLineIsNotDrawnAgain_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("message");
        QString scrolling;
        while (scrolling.size() < 9000)
            scrolling += longPath(QStringLiteral("Sicherung")).left(400) + QStringLiteral(" holds older contents. ");
        QString const path = QStringLiteral("Cannot write ") + longPath(QStringLiteral("rapport_final")) + '.';
        QString const shortMessage = QStringLiteral("Password not defined");
        for (QString const& host : {QStringLiteral("page"), QStringLiteral("status bar")}) {
            QTest::addRow("%s, one line", qPrintable(host)) << host << 400 << shortMessage;
            QTest::addRow("%s, wrapped in a window that grows", qPrintable(host)) << host << 80 << kLongMessage;
            QTest::addRow("%s, a path broken anywhere", qPrintable(host)) << host << 80 << path;
            QTest::addRow("%s, scrolling", qPrintable(host)) << host << 80 << scrolling;
        }
    }

    // A window that shows a message and waits draws nothing more, whatever the message's length and however its
    // window holds the line (on a page, or in a main window's status bar with a progress bar below it).
    void aWaitingLineIsNotDrawnAgain()
    {
        QFETCH(QString, host);
        QFETCH(int, height);
        QFETCH(QString, message);
        std::unique_ptr<QWidget> window;
        std::function<void()> show;
        if (host == QLatin1String("page")) {
            SWindow made = windowWithLine(height);
            window = std::move(made.window);
            CMessageLabel* line = made.line;
            QPalette palette = made.palette;
            show = [line, palette, message]() mutable { thisapp::showLineMessage(line, palette, Qt::red, message); };
        } else {
            auto* main = new QMainWindow;
            main->setCentralWidget(new QWidget);
            auto* frame = new CProgressBarFrame;
            main->statusBar()->addWidget(frame, 1);
            main->resize(400, height);
            window.reset(main);
            show = [frame, message] { frame->printErrorMessage(message); };
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        show();

        QCOMPARE(drawtest::fewestDrawsInASecond(window.get()), 0);
    }

    void textReadsWithinTheWindowsWidth_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("atSpaces");
        QTest::newRow("a path of latin letters, dots and underscores")
            << QStringLiteral("Cannot write ") + longPath(QStringLiteral("Bericht_final.v2")) + QStringLiteral(".")
            << false;
        QTest::newRow("a path of cyrillic letters") << longPath(QStringLiteral("отчётитоговый")) << false;
        QTest::newRow("a path of greek letters") << longPath(QStringLiteral("αναφοράτελική")) << false;
        QTest::newRow("words") << kLongMessage << true;
    }

    // Every line of the message, and of its tip, is within the window's width (the tip's within the screen's): a word
    // too long for a line is broken anywhere, words short enough at their ends. The line is as high as the text it
    // draws, and copying gives the text as it was given.
    void textReadsWithinTheWindowsWidth()
    {
        QFETCH(QString, message);
        QFETCH(bool, atSpaces);
        SWindow made = windowWithLine(80);
        made.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(made.window.get()));
        QRect const area = made.window->screen()->availableGeometry();

        thisapp::showLineMessage(made.line, made.palette, Qt::red, message);

        QVERIFY(made.window->frameGeometry().width() <= area.width());
        SShownLines const shown = shownLines(made.line);
        QVERIFY2(shown.widest <= made.line->contentsRect().width(),
            qPrintable(QStringLiteral("%1 wide in %2").arg(shown.widest).arg(made.line->contentsRect().width())));
        QCOMPARE(shown.endAtSpaces, atSpaces);
        QVERIFY(
            made.line->heightForWidth(made.line->width()) >= made.line->findChild<QTextDocument*>()->size().height());

        made.line->setSelection(0, int(message.size()));
        QCOMPARE(made.line->selectedText(), message);
        QTest::keyClick(made.line, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), message);

        QLabel const* tip = shownTip(made.line);
        QVERIFY(tip != nullptr);
        QCOMPARE(tipText(*tip), message);
        QVERIFY2(tip->width() <= area.width(), qPrintable(QString::number(tip->width())));
    }
};

QTEST_MAIN(MessageLineTest)
#include "MessageLineTest.moc"
