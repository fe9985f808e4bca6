#include "dialogs/SetAlgDialog.h"
#include "dialogs/SetKeyAndIvDialog.h"
#include "dialogs/SetPasswordDialog.h"
#include "i18n/I18nTrMgr.h"
#include "mainwindow/MainWindow.h"
#include "options/AppSettings.h"
#include "options/NetworkCheck.h"
#include "options/OptionsDialog.h"
#include "web/HttpChecker.h"

#include "ShippedLanguages.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// How the windows look in every shipped language at their default size: a message line shows its message from the
// first word, with the whole text in its tool tip, and the file details and dialog titles fit their room.
namespace {

using namespace shipped;

using SAlg = nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg>;
constexpr SAlg kAes256{nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Aes256};

// The window that shows its messages: the password turn answers at once and keeps an existing output.
class CAnsweringWindow : public CMainWindow
{
protected:
    EPasswordAnswer askPassword(SSecretAsk& ask) override
    {
        ask.password = "password";
        ask.rewrite = false;
        return EPasswordAnswer::Password;
    }
    bool askYesNo(QString const&, QString const&) override { return false; }
};

// A check that ends at once with a proxy's refusal, the longest verdict the options dialog writes.
class CRefusingCheck : public thisapp::INetworkCheck
{
public:
    thisapp::SNetworkCheckOutcome check(nimbral::web::internal::NetProxy<char> const&) override
    {
        return {{nimbral::curl::kProxyRefused, {}, {}}, 407, "The requested URL returned error: 407"};
    }
    void stop() override { }
};

enum class EWindow
{
    MainWindow,
    PasswordDialog,
    KeyAndIvDialog,
    OptionsDialog,
};

// The line's text in view, as the line paints it now.
QString visibleText(QLineEdit& line)
{
    line.grab(); // a paint brings the line's scrolling up to date
    QRect const text = line.contentsRect();
    int const y = text.center().y();
    int const first = line.cursorPositionAt(QPoint(text.left() + 3, y));
    int const last = line.cursorPositionAt(QPoint(text.right() - 3, y));
    return line.text().mid(first, last - first);
}

} // namespace

Q_DECLARE_METATYPE(EWindow)

class MessageLinesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_program.home().isValid());
        QVERIFY(m_program.start());
        m_input = m_program.home().path() + "/in.txt";
        m_output = m_program.home().path() + "/in.txt.enc";
        for (QString const& path : {m_input, m_output}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("some bytes");
        }
    }

    void cleanupTestCase()
    {
        startInLanguage(kEnglish);
        m_program.stop();
    }

    void longestMessageShowsFromItsFirstWord_data()
    {
        QTest::addColumn<qulonglong>("lcid");
        QTest::addColumn<EWindow>("window");
        QTest::addColumn<QString>("firstWord");
        struct SRow
        {
            char const* name;
            EWindow window;
            char const* english;
            char const* german;
            char const* french;
        };
        SRow const rows[] = {
            {"output exists", EWindow::MainWindow, "Output", "Ausgabedatei", "Le"},
            {"passwords differ", EWindow::PasswordDialog, "The", "Die", "Les"},
            {"key and IV not hexadecimal", EWindow::KeyAndIvDialog, "Invalid", "Ungültiger", "IV"},
            {"proxy refused", EWindow::OptionsDialog, "Failed", "Die", "Impossible"},
        };
        for (SRow const& row : rows) {
            QTest::addRow("%s, en", row.name) << kEnglish << row.window << QString::fromUtf8(row.english);
            QTest::addRow("%s, de", row.name) << kGerman << row.window << QString::fromUtf8(row.german);
            QTest::addRow("%s, fr", row.name) << kFrench << row.window << QString::fromUtf8(row.french);
        }
    }

    void longestMessageShowsFromItsFirstWord()
    {
        QFETCH(qulonglong, lcid);
        QFETCH(EWindow, window);
        QFETCH(QString, firstWord);
        startInLanguage(lcid);

        std::unique_ptr<QWidget> shown;
        QLineEdit* line = nullptr;
        switch (window) {
        case EWindow::MainWindow: {
            auto mainWindow = std::make_unique<CAnsweringWindow>();
            mainWindow->show();
            mainWindow->findChild<QLineEdit*>(QStringLiteral("lineEditInput"))->setText(m_input);
            mainWindow->findChild<QLineEdit*>(QStringLiteral("lineEditOutput"))->setText(m_output);
            mainWindow->findChild<QAction*>(QStringLiteral("actionEncryption_Encrypt"))->trigger();
            line = mainWindow->findChild<QLineEdit*>(QStringLiteral("lineEditProgressBar"));
            shown = std::move(mainWindow);
            break;
        }
        case EWindow::PasswordDialog: {
            auto dialog = std::make_unique<CSetPasswordDialog>();
            dialog->setDialogEncryptOptions(kAes256, false, false, true, false, true);
            dialog->show();
            dialog->findChild<QLineEdit*>(QStringLiteral("lineEditPassword"))->setText(QStringLiteral("abcdefgh"));
            dialog->findChild<QLineEdit*>(QStringLiteral("lineEditConfirmPassword"))->setText(QStringLiteral("abc"));
            line = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditMsg"));
            shown = std::move(dialog);
            break;
        }
        case EWindow::KeyAndIvDialog: {
            auto dialog = std::make_unique<CSetKeyAndIvDialog>(nullptr);
            dialog->setDialogEncryptOptions(kAes256, 32, 16, false, false);
            dialog->show();
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("plainTextEditIv"))->setPlainText(QStringLiteral("zz"));
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("plainTextEditKey"))->setPlainText(QStringLiteral("zz"));
            line = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditMsg"));
            shown = std::move(dialog);
            break;
        }
        case EWindow::OptionsDialog: {
            auto dialog = std::make_unique<COptionsDialog>();
            dialog->setNetworkCheck(std::make_shared<CRefusingCheck>());
            dialog->show();
            auto* check = dialog->findChild<QPushButton*>(QStringLiteral("buttonCheckConnection"));
            check->click();
            line = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditNetworkLogs"));
            QTRY_VERIFY(check->isEnabled());
            shown = std::move(dialog);
            break;
        }
        }
        QVERIFY(line != nullptr);
        QTRY_VERIFY(line->text().startsWith(firstWord + QLatin1Char(' ')));
        QString const visible = visibleText(*line);
        QVERIFY2(visible.startsWith(firstWord),
            qPrintable(QStringLiteral("in view: \"%1\" of \"%2\"").arg(visible, line->text())));
        QCOMPARE(line->toolTip(), line->text());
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

    void algorithmDialogIsWideEnoughForItsTitle_data() { detailsShowTheirLastLineWhole_data(); }

    // The window manager draws the title; a dialog narrower than the title cuts it in the middle.
    void algorithmDialogIsWideEnoughForItsTitle()
    {
        QFETCH(qulonglong, lcid);
        startInLanguage(lcid);
        CSetAlgDialog dialog(nullptr);
        dialog.show();
        QFont bold = dialog.font();
        bold.setBold(true);
        QFontMetrics const title(bold);
        // Beside the title, room for at least the window icon and three buttons.
        QVERIFY(dialog.width() >= title.horizontalAdvance(dialog.windowTitle()) + 4 * title.height());
    }

private:
    CProgramInHome m_program;
    QString m_input;
    QString m_output;
};

QTEST_MAIN(MessageLinesTest)
#include "MessageLinesTest.moc"
