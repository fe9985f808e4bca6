/*
 * Qt Test cases for the about dialog and the keyboard shortcut dialog, plus a placement check run
 * over five dialog kinds. initTestCase points HOME at a temporary directory, sets the application
 * name and version that the about texts are compared against, and starts the URL recorder kept in
 * m_desktop; cleanupTestCase drops it. Link tests either emit a label's linkActivated and read the
 * recorder's opened list, or release the recorder first and check that no message box or new
 * window appears. Each slot builds its own dialog, so only the recorder and the environment carry
 * over between slots.
 */
#include "dialogs/AboutDialog.h"
#include "dialogs/AboutInfo.h"
#include "dialogs/AlgInfoDialog.h"
#include "dialogs/KeyboardShortcutInfoDialog.h"
#include "dialogs/SetAlgDialog.h"
#include "dialogs/SetPasswordDialog.h"

#include "DialogTestSupport.h"
#include "UrlRecorder.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using dialogtest::child;

// A click on a link label's link, as the label reports it.
void activateLink(QDialog& dialog, QString const& label)
{
    // The label's text is the rich text put into it, so the address is cut out of that markup
    // rather than read from any separate property.
    auto* link = child<QLabel>(dialog, label.toLatin1().constData());
    QString const html = link->text();
    // Adding 6 skips the six characters of href=" so start points at the address's first
    // character; the length runs from there to the next double quote.
    int const start = html.indexOf(QStringLiteral("href=\"")) + 6;
    // Emitting the signal directly calls whatever the dialog connected to it, with the address as
    // argument, as a real click on the link would, without the mouse having to hit the link's
    // text.
    emit link->linkActivated(html.mid(start, html.indexOf(QLatin1Char('"'), start) - start));
}

// Makes one of the dialogs a window opens, with the given parent.
using DialogMaker = std::function<QDialog*(QWidget* parent)>;

} // namespace

// Registers the std::function type so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(DialogMaker)

class InfoDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    // HOME moves to a fresh temporary directory before any dialog is built, so whatever the
    // dialogs read or write under the home directory stays inside it.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
        QCoreApplication::setApplicationVersion(QStringLiteral("2.1.3.185"));
        // Recording runs for the whole test run; only aboutLinkNoProgramOpensShowsNothing releases
        // it, and it catches again before its checks.
        catchUrls();
    }

    void cleanupTestCase() { releaseUrls(); }

    void aboutTextsAreSetAtTheFirstShow()
    {
        CAboutDialog dialog;
        auto* version = child<QLabel>(dialog, "labelVersion");
        // Before the first show the version label must not yet hold the final text, which shows
        // the texts are filled on showing, not in the constructor.
        QVERIFY(version->text() != QStringLiteral("Quorvane v2.1.3.185"));
        dialog.show();

        QCOMPARE(version->text(), QStringLiteral("Quorvane v2.1.3.185"));
        QCOMPARE(child<QLabel>(dialog, "labelCopyright")->text(), thisapp::aboutCopyrightText());
        QCOMPARE(child<QLabel>(dialog, "labelHomePage")->text(), QStringLiteral("Quorvane home page:"));
        QCOMPARE(child<QLabel>(dialog, "labelEmail")->text(), QStringLiteral("Support email:"));
        QCOMPARE(child<QLabel>(dialog, "labelDonate")->text(), QStringLiteral("Donate to the Quorvane:"));

        QString const home = thisapp::aboutHomePageAddress();
        QString const donate = thisapp::aboutDonateAddress();
        QString const email = thisapp::aboutSupportEmailAddress();
        // The donate address must extend the home page address and end in /donate.htm; the e-mail
        // address must carry no colon, so it can be both the shown text and the path of the mailto
        // URL.
        QVERIFY(donate.startsWith(home) && donate.endsWith(QStringLiteral("/donate.htm")));
        QVERIFY(!email.contains(QLatin1Char(':')));
        for (auto const& [name, address] : {std::pair{"labelHomePageUrl", home}, std::pair{"labelEmailUrl", email},
                 std::pair{"labelDonateUrl", donate}}) {
            QString const link = child<QLabel>(dialog, name)->text();
            // Each link label must point at its address and also show that same address as its
            // visible text, closing a span.
            QVERIFY2(link.contains(QStringLiteral("href=\"%1\"").arg(address)), qPrintable(link));
            QVERIFY2(link.contains(QStringLiteral(">%1</span>").arg(address)), qPrintable(link));
        }

        QCOMPARE(dialog.windowTitle(), QStringLiteral("About"));
        // No context help button in the title bar, and OK carries no icon.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(child<QPushButton>(dialog, "buttonOk")->icon().isNull());
    }

    // The web links open through the program, which can tell when nothing opened them (the e-mail link has its
    // own test below).
    void aboutWebLinksOpenTheirAddresses()
    {
        CAboutDialog dialog;
        dialog.show();
        // Cleared after show, so the list holds only what the two emitted links opened, in the
        // order they were activated.
        m_desktop->opened.clear();
        activateLink(dialog, QStringLiteral("labelHomePageUrl"));
        activateLink(dialog, QStringLiteral("labelDonateUrl"));
        QCOMPARE(m_desktop->opened,
            (QList<QUrl>{QUrl(thisapp::aboutHomePageAddress()), QUrl(thisapp::aboutDonateAddress())}));
    }

    // Without a browser or mail program nothing opens, and nothing is shown either.
    void aboutLinkNoProgramOpensShowsNothing_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("address");
        // One row per link label, the e-mail link included, so all three are checked with no
        // handler present.
        QTest::newRow("home page") << "labelHomePageUrl" << thisapp::aboutHomePageAddress();
        QTest::newRow("donate") << "labelDonateUrl" << thisapp::aboutDonateAddress();
        QTest::newRow("support e-mail") << "labelEmailUrl" << thisapp::aboutSupportEmailAddress();
    }

    void aboutLinkNoProgramOpensShowsNothing()
    {
        QFETCH(QString, label);
        QFETCH(QString, address);
        // With the recorder released, no scheme is caught, so the offscreen platform has nothing
        // to open the address with.
        releaseUrls();
        CAboutDialog dialog;
        dialog.show();
        QWidgetList const shownBefore = dialogtest::shownWindows();
        // The activation runs inside messageBoxOf, and its result's text must stay empty; events
        // are processed afterwards so a window opened late would still appear in the second list
        // of shown windows.
        dialogtest::SMessageBoxSeen const seen = dialogtest::messageBoxOf([&] { activateLink(dialog, label); });
        QCoreApplication::processEvents();
        // Catching again before the checks matters: a failing QVERIFY returns early, and the
        // recorder must still be in place for later rows and slots.
        catchUrls();
        QVERIFY2(seen.text.isEmpty(), qPrintable(address + QStringLiteral(": ") + seen.text));
        QCOMPARE(dialogtest::shownWindows(), shownBefore);
        QVERIFY(dialog.isVisible());
    }

    void aboutFirstShowKeepsTheFormSize_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("grows");
        // Six points fits the texts at the form's own size; twenty-eight points makes some text
        // need more room.
        QTest::newRow("the texts fit") << 6 << false;
        QTest::newRow("a large font") << 28 << true;
    }

    // The form's size and least size, unless the texts would be cut at it: then larger, as every text needs.
    void aboutFirstShowKeepsTheFormSize()
    {
        QFETCH(int, pointSize);
        QFETCH(bool, grows);
        CAboutDialog dialog;
        if (pointSize > 0) {
            QFont font = dialog.font();
            font.setPointSize(pointSize);
            dialog.setFont(font);
        }
        dialog.show();
        // Waits until the window is exposed, so its size and its labels' sizes are the ones laid
        // out on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (grows) {
            // Growth past 443 x 400 is accepted in either direction. The least size may only grow
            // from 400 x 400: expandedTo leaves it unchanged only when each side is already at
            // least 400.
            QVERIFY2(dialog.width() > 443 || dialog.height() > 400,
                qPrintable(QStringLiteral("%1 x %2").arg(dialog.width()).arg(dialog.height())));
            QCOMPARE(dialog.minimumSize().expandedTo(QSize(400, 400)), dialog.minimumSize());
        } else {
            // The designed size and least size stand exactly when the texts fit.
            QCOMPARE(dialog.size(), QSize(443, 400));
            QCOMPARE(dialog.minimumSize(), QSize(400, 400));
        }
        // Each text whole: as wide as its words, or its longest line, need, and as high as its lines.
        for (QLabel const* label : dialog.findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            QSize const least = label->minimumSizeHint();
            // A word-wrapping label's needed height depends on its width, so it is asked for the
            // height at the width it actually got; other labels use the height of their minimum
            // size hint.
            int const height = label->wordWrap() ? label->heightForWidth(label->width()) : least.height();
            QVERIFY2(label->width() >= least.width() && label->height() >= height,
                qPrintable(QStringLiteral("%1: %2 x %3, needs %4 x %5")
                               .arg(label->objectName())
                               .arg(label->width())
                               .arg(label->height())
                               .arg(least.width())
                               .arg(height)));
        }
    }

    void showHandlerLeavesTheDialogWhereItIs_data()
    {
        QTest::addColumn<DialogMaker>("make");
        // Each row builds one dialog kind through the factory, so the same placement check runs
        // over all five.
        QTest::newRow("about") << DialogMaker([](QWidget* parent) { return new CAboutDialog(parent); });
        QTest::newRow("keyboard shortcuts")
            << DialogMaker([](QWidget* parent) { return new CkeyboardShortcutInfoDialog(parent); });
        QTest::newRow("password") << DialogMaker([](QWidget* parent) { return new CSetPasswordDialog(parent); });
        QTest::newRow("algorithm choice") << DialogMaker([](QWidget* parent) { return new CSetAlgDialog(parent); });
        QTest::newRow("algorithm information")
            << DialogMaker([](QWidget* parent) { return new CAlgInfoDialog(parent); });
    }

    // A dialog opens where the window system puts it, a window manager over its own window: its show handler does
    // not place it over its parent itself, wherever the parent stands.
    void showHandlerLeavesTheDialogWhereItIs()
    {
        QFETCH(DialogMaker, make);
        // Built without a parent, this dialog's position is where the window system alone puts it.
        std::unique_ptr<QDialog> const alone(make(nullptr));
        alone->show();
        QVERIFY(QTest::qWaitForWindowExposed(alone.get()));
        QPoint const put = alone->pos();

        QWidget parent;
        // The parent stands 300 to the right of and 200 below that spot, so a dialog that placed
        // itself relative to the parent would land elsewhere and the comparison would fail.
        parent.setGeometry(QRect(put + QPoint(300, 200), QSize(320, 240)));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        std::unique_ptr<QDialog> const dialog(make(&parent));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(dialog->pos(), put);
    }

    void aboutSecondShowKeepsTheTexts()
    {
        CAboutDialog dialog;
        dialog.show();
        // The label is changed after the first show; a second show must not fill the texts again.
        child<QLabel>(dialog, "labelVersion")->setText(QStringLiteral("changed"));
        dialog.hide();
        dialog.show();
        QCOMPARE(child<QLabel>(dialog, "labelVersion")->text(), QStringLiteral("changed"));
    }

    void emailLinkOpensAMessageWithTheApplicationAsSubject()
    {
        // The mail URL uses the mailto scheme, the support address as path and the application
        // name set in initTestCase as subject.
        QUrl const url = thisapp::supportEmailUrl(QCoreApplication::applicationName());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), thisapp::aboutSupportEmailAddress());
        QCOMPARE(url.query(), QStringLiteral("subject=Quorvane"));

        CAboutDialog dialog;
        dialog.show();
        m_desktop->opened.clear();
        // The emitted argument is the bare address, yet the recorder must receive the full mailto
        // URL with the subject.
        emit child<QLabel>(dialog, "labelEmailUrl")->linkActivated(thisapp::aboutSupportEmailAddress());
        QCOMPARE(m_desktop->opened, QList<QUrl>{url});
    }

    void aboutOkAccepts()
    {
        CAboutDialog dialog;
        dialog.show();
        // A click on OK must close the dialog with Accepted.
        QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void shortcutListIsBuiltAtTheFirstShow()
    {
        CkeyboardShortcutInfoDialog dialog;
        auto* text = child<QTextEdit>(dialog, "textEditDetails");
        // The list is blank before the first show; showing builds it.
        QVERIFY(text->toPlainText().trimmed().isEmpty());
        dialog.show();

        QStringList const lines = text->toPlainText().split(QLatin1Char('\n'));
        QStringList const expected{
            QStringLiteral("This is a list of keyboard shortcuts in Quorvane."),
            QString(),
            QStringLiteral("'F5' - Start encryption"),
            QStringLiteral("'F6' - Start decryption"),
            QStringLiteral("'F8' - Stop encryption/decryption"),
            QStringLiteral("'Ctrl+F8' (Cmd+F8) - Clear entered data"),
            QStringLiteral("'Ctrl+F9' (Cmd+F9) - Open folder with input file"),
            QStringLiteral("'Ctrl+F10' (Cmd+F10) - Open folder with output file"),
            QStringLiteral("'Ctrl+O' (Cmd+O) - Add file to encrypt/decrypt"),
            QStringLiteral("'Ctrl+N' (Cmd+N) - Add file to encrypt/decrypt"),
        };
        // Only the leading lines are compared, so entries added after them do not break the test.
        QCOMPARE(lines.mid(0, expected.size()), expected);
        // In the HTML form a span must close right after a quoted shortcut.
        QVERIFY(text->toHtml().contains(QStringLiteral("'Ctrl+N' (Cmd+N)</span>")));
        QVERIFY(text->isReadOnly());
    }

    void shortcutDialogForm()
    {
        CkeyboardShortcutInfoDialog dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Keyboard shortcuts"));
        // The designed least size, which must hold after showing.
        QCOMPARE(dialog.minimumSize(), QSize(500, 350));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(child<QPushButton>(dialog, "buttonOk")->icon().isNull());
        QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

private:
    // Takes the URLs the desktop would open, so no mail program or browser starts during the tests.
    void catchUrls() { m_desktop = std::make_unique<widgettest::UrlRecorder>(QStringList{"mailto", "http", "https"}); }

    // The offscreen desktop then has no program for any address, as a desktop without a browser.
    void releaseUrls() { m_desktop.reset(); }

    // Temporary home directory, removed with its contents when the test object is destroyed.
    QTemporaryDir m_home;
    // Null while released; aboutWebLinksOpenTheirAddresses and
    // emailLinkOpensAMessageWithTheApplicationAsSubject dereference it, so it must be set whenever
    // they run.
    std::unique_ptr<widgettest::UrlRecorder> m_desktop;
};

QTEST_MAIN(InfoDialogsTest)
#include "InfoDialogsTest.moc"
