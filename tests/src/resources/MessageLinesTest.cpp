#include "dialogs/SetAlgDialog.h"
#include "dialogs/SetKeyAndIvDialog.h"
#include "dialogs/SetPasswordDialog.h"
#include "i18n/I18nTrMgr.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/WindowMessage.h"
#include "options/AppSettings.h"
#include "options/NetworkCheck.h"
#include "options/OptionsDialog.h"
#include "web/HttpChecker.h"

#include "AnsweringWindow.h"
#include "DrawCounter.h"
#include "ShippedLanguages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

// How the windows look in every shipped language at their default size: a message line shows its whole message,
// wrapped onto as many lines as it needs, and the file details and dialog titles fit their room.
namespace {

using namespace shipped;

using SAlg = nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg>;
constexpr SAlg kAes256{nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Aes256};

// A check that ends at once with the outcome it was given.
class CAnsweringCheck : public thisapp::INetworkCheck
{
public:
    explicit CAnsweringCheck(thisapp::SNetworkCheckOutcome outcome)
        : m_outcome(std::move(outcome))
    { }
    thisapp::SNetworkCheckOutcome check(nimbral::web::internal::NetProxy<char> const&) override { return m_outcome; }
    void stop() override { }

private:
    thisapp::SNetworkCheckOutcome const m_outcome;
};

// The long messages: those that were cut at the default size in one language or another.
enum class EMessage
{
    OutputExists,
    WrongPassword,
    PasswordsDiffer,
    PasswordDialogOutputInTheWay,
    KeyAndIvNotHexadecimal,
    KeyAndIvDialogOutputInTheWay,
    ProxyWantsLogin,
    ProxyCannotReachServer,
    CheckTimedOut,
};

thisapp::SNetworkCheckOutcome checkOutcome(EMessage message)
{
    switch (message) {
    case EMessage::ProxyWantsLogin:
        return {{nimbral::curl::kProxyRefused, {}, {}}, 407};
    case EMessage::ProxyCannotReachServer:
        return {{nimbral::curl::kProxyRefused, {}, {}}, 502};
    default:
        return {{{50, CURLE_OPERATION_TIMEDOUT}, {}, {}}, 0};
    }
}

// The part of the label's window that the label crowds: one that lies under it (a main window lays its status bar
// over its central part when it is too low for both), or that is lower than its contents need; empty when none is.
QString crowdedPart(QLabel const& label)
{
    QWidget const* window = label.window();
    QRect const placed(label.mapTo(window, QPoint(0, 0)), label.size());
    for (QWidget const* part : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!part->isVisible() || part == &label || part->isAncestorOf(&label))
            continue;
        if (part->geometry().intersects(placed))
            return part->objectName() + QStringLiteral(" lies under the line");
        if (part->layout() != nullptr && part->height() < part->layout()->totalMinimumSize().height())
            return part->objectName() + QStringLiteral(" is too low");
    }
    return {};
}

// Why the label does not show its whole text; empty when it does.
QString cutOf(QLabel const& label)
{
    if (!label.isVisible())
        return QStringLiteral("the line is hidden");
    QRect const room = label.contentsRect();
    QRect const needed = label.fontMetrics().boundingRect(
        QRect(0, 0, room.width(), std::numeric_limits<int>::max() / 2), Qt::TextWordWrap, label.text());
    if (needed.height() > room.height() || needed.width() > room.width())
        return QStringLiteral("the text needs %1 x %2, the line has %3 x %4")
            .arg(needed.width())
            .arg(needed.height())
            .arg(room.width())
            .arg(room.height());
    // Every widget around the line holds it whole, up to the window.
    for (QWidget const* inner = &label; !inner->isWindow(); inner = inner->parentWidget()) {
        QWidget const* outer = inner->parentWidget();
        QRect const placed(label.mapTo(outer, QPoint(0, 0)), label.size());
        if (!outer->rect().contains(placed))
            return QStringLiteral("%1 cuts the line").arg(outer->objectName());
    }
    return crowdedPart(label);
}

struct SMessageRow
{
    char const* name;
    EMessage message;
};

// Each message once in every shipped language.
template <std::size_t N>
void addMessageRowsInEveryLanguage(SMessageRow const (&rows)[N])
{
    QTest::addColumn<qulonglong>("lcid");
    QTest::addColumn<EMessage>("message");
    for (SMessageRow const& row : rows) {
        for (SLanguage const& language : kLanguages)
            QTest::addRow("%s, %s", row.name, language.isoLanguage) << language.lcid << row.message;
    }
}

} // namespace

Q_DECLARE_METATYPE(EMessage)

class MessageLinesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The offscreen platform writes in 12 points, which makes the main window higher than its 800 x 600 screen,
        // where a message may not grow it; a desktop's usual size keeps it on that screen, as on a small real one.
        QFont font = QApplication::font();
        font.setPointSize(10);
        QApplication::setFont(font);
        QVERIFY(m_program.home().isValid());
        QVERIFY(m_program.start());
        m_input = m_program.home().path() + "/in.txt";
        m_output = m_program.home().path() + "/in.txt.enc";
        m_notEncrypted = m_program.home().path() + "/not-encrypted.enc";
        for (QString const& path : {m_input, m_output}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("some bytes");
        }
        // Longer than the header, so the header is read and its check fails as for a wrong password.
        QFile file(m_notEncrypted);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(200, 'x'));
    }

    void cleanupTestCase()
    {
        startInLanguage(kEnglish);
        m_program.stop();
    }

    void longMessageIsShownWhole_data()
    {
        SMessageRow const rows[] = {
            {"output exists", EMessage::OutputExists},
            {"wrong password", EMessage::WrongPassword},
            {"passwords differ", EMessage::PasswordsDiffer},
            {"password dialog, output in the way", EMessage::PasswordDialogOutputInTheWay},
            {"key and IV not hexadecimal", EMessage::KeyAndIvNotHexadecimal},
            {"key and IV dialog, output in the way", EMessage::KeyAndIvDialogOutputInTheWay},
            {"proxy wants a login", EMessage::ProxyWantsLogin},
            {"proxy cannot reach the server", EMessage::ProxyCannotReachServer},
            {"check timed out", EMessage::CheckTimedOut},
        };
        addMessageRowsInEveryLanguage(rows);
    }

    // At the window's default size the line holds the whole message, its first word first; the tool tip says the
    // same.
    void longMessageIsShownWhole()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(EMessage, message);
        startInLanguage(lcid);

        QLabel* line = nullptr;
        std::unique_ptr<QWidget> const shown = showMessage(message, line);
        QVERIFY(line != nullptr);
        QTRY_VERIFY(line->text().size() > 30);
        QTRY_VERIFY2(cutOf(*line).isEmpty(), qPrintable(cutOf(*line) + QStringLiteral(": ") + line->text()));
        QCOMPARE(line->toolTip(), line->text());
    }

    void aWaitingWindowIsNotDrawnAgain_data()
    {
        SMessageRow const rows[] = {
            {"main window, a refusal", EMessage::OutputExists},
            {"main window, a failed job", EMessage::WrongPassword},
            {"password dialog", EMessage::PasswordsDiffer},
            {"options dialog", EMessage::CheckTimedOut},
        };
        addMessageRowsInEveryLanguage(rows);
    }

    // A window that shows its message and waits draws nothing more while it waits.
    void aWaitingWindowIsNotDrawnAgain()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(EMessage, message);
        startInLanguage(lcid);
        QLabel* line = nullptr;
        std::unique_ptr<QWidget> const shown = showMessage(message, line);
        QVERIFY(line != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        QTRY_VERIFY(line->text().size() > 30);

        QCOMPARE(drawtest::fewestDrawsInASecond(shown.get()), 0);
    }

    void detailsShowTheirLastLineWhole_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::newRow("en") << kEnglish;
        QTest::newRow("de") << kGerman;
        QTest::newRow("fr") << kFrench;
    }

    // At the window's smallest size the details views, which cannot scroll, still hold every line they write.
    void detailsShowTheirLastLineWhole()
    {
        QFETCH(qulonglong, lcid);
        startInLanguage(lcid);
        CMainWindow window;
        window.show();
        window.findChild<QLineEdit*>(QStringLiteral("lineEditInput"))->setText(m_input);
        window.findChild<QLineEdit*>(QStringLiteral("lineEditOutput"))->setText(m_output);
        window.resize(window.minimumSize());
        QCoreApplication::processEvents();
        for (char const* name : {"textEditInputFileDetails", "textEditOutputFileDetails"}) {
            auto* details = window.findChild<QTextEdit*>(QLatin1String(name));
            QVERIFY(details != nullptr);
            QVERIFY(!details->toPlainText().isEmpty());
            QVERIFY2(details->document()->size().height() <= details->viewport()->height(),
                qPrintable(QStringLiteral("%1: text %2 high in %3")
                               .arg(QLatin1String(name))
                               .arg(details->document()->size().height())
                               .arg(details->viewport()->height())));
        }
    }

    void longMessageKeepsToTheScreen_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<int>("backups");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("main window, one backup, then a short message") << false << 1 << false;
        QTest::newRow("main window, sixty backups, then a short message") << false << 60 << false;
        QTest::newRow("main window, sixty backups, then cleared") << false << 60 << true;
        QTest::newRow("password dialog, sixty backups, then a short message") << true << 60 << false;
        QTest::newRow("password dialog, sixty backups, then cleared") << true << 60 << true;
    }

    // A message that needs more room grows the window up to the screen's room and no further (the backups of sixty
    // outputs are higher than the screen): the window's other parts stay clear of the line, the whole message is at
    // hand, and shown whole where it fits. A short message after it, or none, gives the window back the height it
    // had.
    void longMessageKeepsToTheScreen()
    {
        QFETCH(bool, dialog);
        QFETCH(int, backups);
        QFETCH(bool, cleared);
        startInLanguage(kEnglish);
        std::unique_ptr<QWidget> window;
        std::function<void(QString const&)> print;
        std::function<void()> clear;
        if (dialog) {
            auto* password = new CSetPasswordDialog;
            password->setDialogEncryptOptions(kAes256, false, false, true, false, true);
            print = [password](QString const& text) { password->printErrorMessage(text); };
            clear = [password] { password->clearMessage(); };
            window.reset(password);
        } else {
            auto* main = new CMainWindow;
            print = [main](QString const& text) { main->printErrorMessage(text); };
            clear = [main] { main->clearMessage(true); };
            window.reset(main);
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        int const heightBefore = window->height();
        QString const text = backupsMessage(backups);

        print(text);
        QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));
        QLabel* line = window->findChild<QLabel*>(dialog ? "labelMsg" : "labelMessage");
        QCOMPARE(backups == 1 ? cutOf(*line) : crowdedPart(*line), QString());
        QCOMPARE(line->toolTip(), text);

        if (cleared)
            clear();
        else
            print(QStringLiteral("Failed."));
        QCOMPARE(window->height(), heightBefore);
    }

    void longNoticeScrollsToItsEnd_data() { detailsShowTheirLastLineWhole_data(); }

    // An output path of 2,800 characters with three backup copies beside it makes a notice of about 8,900
    // characters, higher than an 800 x 600 screen leaves the window: the window keeps to the screen, and the notice
    // scrolls in the message area to its closing advice. A short message after it gives the window back its place.
    void longNoticeScrollsToItsEnd()
    {
        QFETCH(qulonglong, lcid);
        QString folder = m_program.home().path() + QStringLiteral("/long");
        while (folder.size() < 2780)
            folder += QLatin1Char('/') + QString(std::min(200, int(2780 - folder.size())), QLatin1Char('d'));
        QVERIFY(QDir().mkpath(folder));
        QString const output = folder + QStringLiteral("/out.enc");
        for (QString const& name : {QStringLiteral("out.enc"), QStringLiteral("out.enc.quorvane-backup-AAAAAAAA"),
                 QStringLiteral("out.enc.quorvane-backup-BBBBBBBB"),
                 QStringLiteral("out.enc.quorvane-backup-CCCCCCCC")}) {
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        startInLanguage(lcid);
        QString const closing = QCoreApplication::translate("SideFilesText",
            "Copy the one you want back over the output file to restore its contents, then delete them; or just delete "
            "them.");
        CMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QRect const area = window.screen()->availableGeometry();
        QPoint const place = window.pos();
        int const height = window.height();

        window.findChild<QLineEdit*>(QStringLiteral("lineEditOutput"))->setText(output);
        auto* line = window.findChild<QLabel*>(QStringLiteral("labelMessage"));
        QTRY_VERIFY(line->text().endsWith(closing));
        QVERIFY(line->text().size() > 8800);
        QVERIFY(area.contains(window.frameGeometry()));
        QCOMPARE(crowdedPart(*line), QString());
        auto* scroll = qobject_cast<QScrollArea*>(line->parentWidget()->parentWidget());
        QVERIFY(scroll != nullptr);
        QScrollBar* bar = scroll->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(line->height() >= line->heightForWidth(line->width()));
        QWidget const* view = scroll->viewport();
        QVERIFY(line->mapTo(view, QPoint(0, line->height())).y() > view->height());

        QTest::keyClick(line, Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        // The line's last pixel row, below its closing advice, is in view.
        QVERIFY(line->mapTo(view, QPoint(0, line->height())).y() <= view->height());
        QVERIFY(area.contains(window.frameGeometry()));

        window.printErrorMessage(QStringLiteral("Failed."));
        QCOMPARE(window.pos(), place);
        QCOMPARE(window.height(), height);
        startInLanguage(kEnglish);
    }

    // A window the user makes lower while a long message is shown keeps that height; the line shows what fits.
    void lowerWindowKeepsItsHeight()
    {
        startInLanguage(kEnglish);
        CMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.printErrorMessage(backupsMessage(60));

        window.resize(window.width(), window.minimumHeight());
        QCoreApplication::processEvents();
        QCOMPARE(window.height(), window.minimumHeight());
        QCOMPARE(crowdedPart(*window.findChild<QLabel*>("labelMessage")), QString());
    }

    void algorithmDialogKeepsTheFormSizeInEveryLanguage_data() { detailsShowTheirLastLineWhole_data(); }

    // The window manager draws the title and shortens one that does not fit: the title does not widen the dialog,
    // only its controls do, where a language's texts need more than the form's width.
    void algorithmDialogKeepsTheFormSizeInEveryLanguage()
    {
        QFETCH(qulonglong, lcid);
        startInLanguage(lcid);
        CSetAlgDialog dialog(nullptr);
        dialog.show();
        QSize const controls = dialog.layout()->totalMinimumSize();
        QCOMPARE(dialog.size(), QSize(293, 318).expandedTo(controls));
        QCOMPARE(dialog.minimumSize(), QSize(controls.width(), 150));
    }

private:
    // An outcome that names count backup copies beside the output.
    QString backupsMessage(int count) const
    {
        thisapp::SSideFiles found;
        found.outputExisted = true;
        for (int i = 0; i < count; ++i) {
            found.backups.push_back({QStringLiteral("%1/folder-%2/out.enc.quorvane-backup-abcdEFGH")
                                         .arg(m_program.home().path())
                                         .arg(i)
                                         .toStdString()});
        }
        return QStringLiteral("Failed. ") + CWindowMessage().withSideFiles(found).text();
    }

    // Opens the window that gives the message and makes it give it; line is set to its message line.
    std::unique_ptr<QWidget> showMessage(EMessage message, QLabel*& line)
    {
        switch (message) {
        case EMessage::OutputExists:
        case EMessage::WrongPassword: {
            auto window = std::make_unique<CAnsweringWindow>();
            window->show();
            bool const decrypt = message == EMessage::WrongPassword;
            window->findChild<QLineEdit*>(QStringLiteral("lineEditInput"))->setText(decrypt ? m_notEncrypted : m_input);
            window->findChild<QLineEdit*>(QStringLiteral("lineEditOutput"))
                ->setText(decrypt ? m_program.home().path() + "/decrypted.txt" : m_output);
            window
                ->findChild<QAction*>(
                    decrypt ? QStringLiteral("actionEncryption_Decrypt") : QStringLiteral("actionEncryption_Encrypt"))
                ->trigger();
            line = window->findChild<QLabel*>(QStringLiteral("labelMessage"));
            return window;
        }
        case EMessage::PasswordsDiffer:
        case EMessage::PasswordDialogOutputInTheWay: {
            auto dialog = std::make_unique<CSetPasswordDialog>();
            dialog->setDialogEncryptOptions(kAes256, false, false, true, false, true);
            dialog->setOutputExists(message == EMessage::PasswordDialogOutputInTheWay);
            dialog->show();
            if (message == EMessage::PasswordsDiffer) {
                dialog->findChild<QLineEdit*>(QStringLiteral("lineEditPassword"))->setText(QStringLiteral("abcdefgh"));
                dialog->findChild<QLineEdit*>(QStringLiteral("lineEditConfirmPassword"))
                    ->setText(QStringLiteral("abc"));
            }
            line = dialog->findChild<QLabel*>(QStringLiteral("labelMsg"));
            return dialog;
        }
        case EMessage::KeyAndIvNotHexadecimal:
        case EMessage::KeyAndIvDialogOutputInTheWay: {
            auto dialog = std::make_unique<CSetKeyAndIvDialog>(nullptr);
            dialog->setDialogEncryptOptions(kAes256, 32, 16, false, false);
            dialog->setOutputExists(message == EMessage::KeyAndIvDialogOutputInTheWay);
            dialog->show();
            if (message == EMessage::KeyAndIvNotHexadecimal) {
                dialog->findChild<QPlainTextEdit*>(QStringLiteral("plainTextEditIv"))
                    ->setPlainText(QStringLiteral("zz"));
                dialog->findChild<QPlainTextEdit*>(QStringLiteral("plainTextEditKey"))
                    ->setPlainText(QStringLiteral("zz"));
            }
            line = dialog->findChild<QLabel*>(QStringLiteral("labelMsg"));
            return dialog;
        }
        case EMessage::ProxyWantsLogin:
        case EMessage::ProxyCannotReachServer:
        case EMessage::CheckTimedOut: {
            auto dialog = std::make_unique<COptionsDialog>();
            dialog->setNetworkCheck(std::make_shared<CAnsweringCheck>(checkOutcome(message)));
            dialog->show();
            auto* check = dialog->findChild<QPushButton*>(QStringLiteral("buttonCheckConnection"));
            // The network page in front, where the user clicks.
            auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
            for (QWidget* page = check; page != nullptr; page = page->parentWidget()) {
                if (tabs->indexOf(page) >= 0)
                    tabs->setCurrentWidget(page);
            }
            check->click();
            line = dialog->findChild<QLabel*>(QStringLiteral("labelNetworkLogs"));
            return dialog;
        }
        }
        return nullptr;
    }

    CProgramInHome m_program;
    QString m_input;
    QString m_output;
    QString m_notEncrypted;
};

QTEST_MAIN(MessageLinesTest)
#include "MessageLinesTest.moc"
