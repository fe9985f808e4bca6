/*
 * Tests CProgressBarFrame through the two children it finds by object name: the message label and
 * the progress bar. Each test builds its own frame, so no state passes between tests. The checks
 * cover the form as built, how setProgress maps a percentage onto the bar, the colours and tooltip
 * the print methods give the label, how a shown frame grows for a wrapped message, and that
 * messages leave the bar's visibility as it was. Both helpers return null when no child has that
 * name; formAsBuilt checks for that before anything else uses them.
 */
#include "widgets/ProgressBarFrame.h"

#include "tables/Colors.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <QtTest>

#include <limits>

class ProgressBarFrameTest : public QObject
{
    Q_OBJECT

private:
    // findChild searches all descendants, so it finds the label even though the label sits inside
    // a scroll area rather than directly in the frame.
    static QLabel* line(CProgressBarFrame& frame) { return frame.findChild<QLabel*>(QStringLiteral("labelMessage")); }
    static QProgressBar* bar(CProgressBarFrame& frame)
    {
        return frame.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    }
    // The colour the label draws its text in.
    static QColor textColor(CProgressBarFrame& frame)
    {
        // Only the Active group is read here; messagesReplaceTextAndColour checks the Inactive and
        // Disabled groups itself.
        return line(frame)->palette().color(QPalette::Active, line(frame)->foregroundRole());
    }

private slots:
    void formAsBuilt()
    {
        CProgressBarFrame frame;
        QCOMPARE(frame.objectName(), QStringLiteral("CProgressBarFrame"));
        QCOMPARE(frame.size(), QSize(400, 43));
        QCOMPARE(frame.frameShape(), QFrame::NoFrame);
        QCOMPARE(frame.locale(), QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(line(frame) && bar(frame));
        QVERIFY(line(frame)->wordWrap());
        QCOMPARE(line(frame)->textFormat(), Qt::PlainText);
        QVERIFY(line(frame)->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(bar(frame)->minimum(), 0);
        // As built, the bar runs from 0 to 1000 and stands at 500, so one percent is ten steps.
        // The value 500 is also what rejected percentages leave in setProgressMovesTheBar.
        QCOMPARE(bar(frame)->maximum(), 1000);
        QCOMPARE(bar(frame)->value(), 500);
        QVERIFY(!bar(frame)->isTextVisible());
        QCOMPARE(bar(frame)->minimumHeight(), 14);
        QCOMPARE(bar(frame)->maximumHeight(), 14);
        QCOMPARE(bar(frame)->styleSheet(),
            QStringLiteral("QProgressBar {\n\tborder: 2px solid #4F5D73;\n     border-radius: 7px;\n     "
                           "background-color: #FFFFFF;\n }\n\n QProgressBar::chunk {\n     background-color: "
                           "#4F5D73;\n }\n"));
        auto* layout = qobject_cast<QVBoxLayout*>(frame.layout());
        QVERIFY(layout);
        QCOMPARE(layout->contentsMargins(), QMargins(6, 0, 6, 4));
        // The line stands in the scroll area that holds it in its place, so a long message scrolls.
        auto* area = qobject_cast<QScrollArea*>(layout->itemAt(0)->widget());
        QVERIFY(area);
        QCOMPARE(area->widget(), line(frame));
        // The second item in the layout is the bar, so the bar stands below the message's area.
        QCOMPARE(layout->itemAt(1)->widget(), bar(frame));
        // A new frame draws in the information colour before any message is printed.
        QCOMPARE(textColor(frame), thisapp::colorInfoText);
    }

    void setProgressMovesTheBar_data()
    {
        QTest::addColumn<float>("percent");
        QTest::addColumn<int>("value");
        // 12.345 times 10 is 123.45 and gives 123. 99.99 gives 999.9, and the expected value is
        // 999 rather than 1000, so the fraction is dropped, not rounded.
        QTest::newRow("12.345") << 12.345f << 123;
        QTest::newRow("100") << 100.0f << 1000;
        QTest::newRow("0") << 0.0f << 0;
        QTest::newRow("99.99") << 99.99f << 999;
        // Below 0, above 100, NaN and infinity all leave the bar at 500, its value as built. The
        // bar ignores the percentage, while the text still changes.
        QTest::newRow("below 0") << -1.0f << 500;
        QTest::newRow("above 100") << 100.5f << 500;
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << 500;
        QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << 500;
    }

    void setProgressMovesTheBar()
    {
        QFETCH(float, percent);
        QFETCH(int, value);
        CProgressBarFrame frame;
        // An error message and a hidden bar come first, so the test shows that setProgress brings
        // the bar back, replaces the text and returns the colour to information, even for a
        // rejected percentage.
        frame.printErrorMessage(QStringLiteral("earlier"));
        frame.showProgressBar(false);
        frame.setProgress(percent, QStringLiteral("x"));
        QCOMPARE(bar(frame)->value(), value);
        QVERIFY(frame.isProgressBarVisible());
        QCOMPARE(line(frame)->text(), QStringLiteral("x"));
        QCOMPARE(textColor(frame), thisapp::colorInfoText);
    }

    void messagesReplaceTextAndColour()
    {
        CProgressBarFrame frame;
        frame.printErrorMessage(QStringLiteral("failed"));
        QCOMPARE(textColor(frame), thisapp::colorErrorText);
        // The error colour is set for Text and WindowText in the Inactive and Disabled groups too,
        // so the message keeps its colour when the window loses focus or the label is disabled.
        for (QPalette::ColorGroup group : {QPalette::Inactive, QPalette::Disabled}) {
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText})
                QCOMPARE(line(frame)->palette().color(group, role), thisapp::colorErrorText);
        }
        frame.printSuccessMessage(QStringLiteral("done"));
        QCOMPARE(textColor(frame), thisapp::colorSuccessText);
        QCOMPARE(line(frame)->text(), QStringLiteral("done"));
        frame.printInformationMessage(QStringLiteral("info"));
        QCOMPARE(textColor(frame), thisapp::colorInfoText);
        QCOMPARE(line(frame)->text(), QStringLiteral("info"));
    }

    void toolTipHoldsTheMessageAsWritten_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("longer than the line")
            << QStringLiteral("Output file already exists! A 'not rewrite' option has been selected, so the job "
                              "leaves the file as it is and writes nothing at all.");
        // The tip is read as it would be drawn. Tags and an ampersand taken as markup would drop
        // out of the text, so the tip reads the same only if the frame keeps them as text.
        QTest::newRow("a path that looks like markup") << QStringLiteral("Cannot open <b>/tmp/<i>x</i> & y.");
        // An empty message must leave an empty tip, so the earlier message's tip does not stay.
        QTest::newRow("cleared") << QString();
    }

    // The frame is as narrow as the window allows; the tip says the same as the line.
    void toolTipHoldsTheMessageAsWritten()
    {
        QFETCH(QString, message);
        CProgressBarFrame frame;
        frame.resize(200, 43);
        frame.show();
        // Printing a first message makes the cleared row test that the tip is replaced, not only
        // set once.
        frame.printErrorMessage(QStringLiteral("an earlier message"));
        frame.printErrorMessage(message);
        QString const tip = line(frame)->toolTip();
        QString const tipAsShown = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
        QCOMPARE(tipAsShown, message);
    }

    // A narrow frame that is its own window: a long message wraps, and the window grows until every line shows;
    // a short one leaves its height alone.
    void windowGrowsForAWrappedMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("grows");
        QTest::newRow("long") << QStringLiteral(
            "Output file already exists! A 'not rewrite' option has been selected, so the job leaves the file as it "
            "is and writes nothing at all.")
                              << true;
        QTest::newRow("short") << QStringLiteral("Done.") << false;
    }

    void windowGrowsForAWrappedMessage()
    {
        QFETCH(QString, message);
        QFETCH(bool, grows);
        CProgressBarFrame frame;
        frame.resize(200, 43);
        frame.show();
        int const shownHeight = frame.height();
        frame.printErrorMessage(message);
        QLabel* label = line(frame);
        // Only the long message wraps at 200 pixels, so only it makes the frame taller than when
        // it was shown.
        QCOMPARE(frame.height() > shownHeight, grows);
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        // The label must lie wholly inside the frame, so no wrapped line is cut off by the frame's
        // edge.
        QVERIFY(frame.rect().contains(label->geometry()));
        QCOMPARE(label->text(), message);
    }

    void messagesLeaveTheBarAlone()
    {
        CProgressBarFrame frame;
        frame.show();
        // A hidden bar stays hidden through an error message, and a shown bar stays shown through
        // a success message.
        frame.showProgressBar(false);
        frame.printErrorMessage(QStringLiteral("failed"));
        QVERIFY(!frame.isProgressBarVisible());
        QVERIFY(line(frame)->isVisible());
        frame.showProgressBar(true);
        frame.printSuccessMessage(QStringLiteral("done"));
        QVERIFY(frame.isProgressBarVisible());
        QVERIFY(bar(frame)->isVisible());
    }
};

QTEST_MAIN(ProgressBarFrameTest)
#include "ProgressBarFrameTest.moc"
