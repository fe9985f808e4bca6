// The two links between the password dialog and the key and IV dialog, as the main window sees them: the exec()
// result, the switched flag, and what each dialog hands back when it is left through its link.

#include "dialogs/SetKeyAndIvDialog.h"
#include "dialogs/SetPasswordDialog.h"

#include "DialogTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <vector>

namespace {

using dialogtest::child;
using dialogtest::toggle;
using SAlg = CSetPasswordDialog::SAlg;
using Bytes = std::vector<unsigned char>;

// AES-128 takes a 16-byte key and IV, which the 32-hex-digit texts typed below fill exactly.
SAlg const kAes128{nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Aes128};

// Runs exec() with the user's actions queued behind it, so the modal loop always ends.
int execWith(QDialog& dialog, std::function<void()> const& act)
{
    // exec() blocks, so the actions are queued with a zero delay and run once the modal loop is
    // already turning.
    QTimer::singleShot(0, &dialog, [&dialog, act] {
        act();
        // a dialog that the actions left open is closed, so exec() returns in every case
        if (dialog.isVisible())
            dialog.reject();
    });
    // exec() returns 1 for accept and 0 for reject; the data rows list these as the expected
    // results.
    return dialog.exec();
}

// The four ways a test leaves a dialog: the OK button, the link to the other dialog, the Cancel
// button and the Escape key.
enum class EEnd
{
    Ok,
    Link,
    Cancel,
    Escape,
};

// Ends the dialog the given way; linkLabel names the label whose link leads to the other dialog.
void leave(QDialog& dialog, EEnd end, char const* linkLabel)
{
    switch (end) {
    case EEnd::Ok:
        QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
        break;
    case EEnd::Link:
        // The link's signal is emitted directly, so no click has to hit the link text inside the
        // label.
        emit child<QLabel>(dialog, linkLabel)->linkActivated(QStringLiteral("#"));
        break;
    case EEnd::Cancel:
        QTest::mouseClick(child<QPushButton>(dialog, "buttonCancel"), Qt::LeftButton);
        break;
    case EEnd::Escape:
        // Escape is sent to the dialog itself, which QDialog treats as a reject.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        break;
    }
}

} // namespace

// Lets EEnd be used as a QTest data column.
Q_DECLARE_METATYPE(EEnd)

class DialogLinksTest : public QObject
{
    Q_OBJECT

private slots:
    // HOME points at an empty temporary folder, so code that looks up the home folder does not see
    // the user's.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
    }

    void passwordDialogEnds_data()
    {
        QTest::addColumn<EEnd>("end");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("useSalt");

        // The link row returns 1 and hands back "pw" even though the confirmation differs, so the
        // link does not check the match. Cancel and Escape return 0 with an empty password and the
        // salt box off, meaning nothing was taken.
        QTest::newRow("OK, entries match") << EEnd::Ok << "pw" << 1 << false << "pw" << true;
        QTest::newRow("link, entries differ") << EEnd::Link << "other" << 1 << true << "pw" << true;
        QTest::newRow("cancel") << EEnd::Cancel << "pw" << 0 << false << "" << false;
        QTest::newRow("escape") << EEnd::Escape << "pw" << 0 << false << "" << false;
    }

    void passwordDialogEnds()
    {
        QFETCH(EEnd, end);
        QFETCH(QString, confirmation);
        QFETCH(int, result);
        QFETCH(bool, switched);
        QFETCH(QString, password);
        QFETCH(bool, useSalt);

        CSetPasswordDialog dialog;
        // This call differs from the one in linkIsOfferedOnlyWhenAllowed only in the third flag.
        // With that flag false, the advanced-mode label is hidden.
        dialog.setDialogEncryptOptions(kAes128, false, false, true, false, true);
        int const code = execWith(dialog, [&] {
            child<QLineEdit>(dialog, "lineEditPassword")->setText(QStringLiteral("pw"));
            child<QLineEdit>(dialog, "lineEditConfirmPassword")->setText(confirmation);
            toggle(child<QCheckBox>(dialog, "checkBoxUseSalt"));
            leave(dialog, end, "labelAdvancedMode");
        });
        QCOMPARE(code, result);
        QCOMPARE(dialog.isSwitchedToAdvancedMode(), switched);
        QCOMPARE(dialog.cryptoPassword(), password);
        QCOMPARE(dialog.cryptoUseSalt(), useSalt);
    }

    void keyAndIvDialogEnds_data()
    {
        QTest::addColumn<EEnd>("end");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<bool>("keyTaken");
        QTest::addColumn<bool>("ivTaken");
        QTest::addColumn<bool>("rewrite");

        QString const validKey = QStringLiteral("11111111111111111111111111111111");
        // 32 hex digits of '1' give the 16 bytes 0x11.
        QTest::newRow("OK, both valid") << EEnd::Ok << validKey << 1 << false << true << true << true;
        // A two-digit key makes OK refuse, so the dialog stays open until execWith rejects it. The
        // result is 0 and nothing is taken, but the rewrite box is already stored.
        QTest::newRow("OK, key invalid") << EEnd::Ok << "11" << 0 << false << false << false << true;
        QTest::newRow("link, both valid") << EEnd::Link << validKey << 1 << true << true << true << true;
        // the link leaves whatever the fields hold; an invalid key keeps its earlier value
        QTest::newRow("link, key invalid") << EEnd::Link << "1G" << 1 << true << false << true << true;
        QTest::newRow("cancel") << EEnd::Cancel << validKey << 0 << false << false << false << false;
        QTest::newRow("escape") << EEnd::Escape << validKey << 0 << false << false << false << false;
    }

    void keyAndIvDialogEnds()
    {
        QFETCH(EEnd, end);
        QFETCH(QString, keyText);
        QFETCH(int, result);
        QFETCH(bool, switched);
        QFETCH(bool, keyTaken);
        QFETCH(bool, ivTaken);
        QFETCH(bool, rewrite);

        // The earlier bytes differ from those the fields give (0x11, 0x22), so every check can
        // tell a taken value from a kept one.
        Bytes const earlierKey(16, 0x5A);
        Bytes const earlierIv(16, 0xA5);
        CSetKeyAndIvDialog dialog;
        dialog.setDialogEncryptOptions(kAes128, 16, 16, false, false);
        dialog.setCryptoIv(earlierIv);
        dialog.setCryptoKey(earlierKey);
        int const code = execWith(dialog, [&] {
            child<QPlainTextEdit>(dialog, "plainTextEditIv")
                ->setPlainText(QStringLiteral("22222222222222222222222222222222"));
            child<QPlainTextEdit>(dialog, "plainTextEditKey")->setPlainText(keyText);
            toggle(child<QCheckBox>(dialog, "checkBoxRewrite"));
            leave(dialog, end, "labelNormalMode");
        });
        QCOMPARE(code, result);
        QCOMPARE(dialog.isSwitchedToNormalMode(), switched);
        QCOMPARE(dialog.cryptoKey(), keyTaken ? Bytes(16, 0x11) : earlierKey);
        QCOMPARE(dialog.cryptoIv(), ivTaken ? Bytes(16, 0x22) : earlierIv);
        // OK reads the boxes before it checks the fields, so a refused OK has stored them already
        QCOMPARE(dialog.cryptoRewriteOutputFile(), rewrite);
    }

    void linkIsOfferedOnlyWhenAllowed()
    {
        CSetPasswordDialog dialog;
        dialog.setDialogEncryptOptions(kAes128, false, false, false, false, true);
        dialog.show();
        QVERIFY(!child<QLabel>(dialog, "labelAdvancedMode")->isVisible());

        CSetKeyAndIvDialog keyDialog;
        keyDialog.setDialogDecryptOptions(kAes128, 16, 16, false);
        keyDialog.show();
        // Set up for decryption, the key dialog shows its link to the simple options.
        QVERIFY(child<QLabel>(keyDialog, "labelNormalMode")->isVisible());
        QVERIFY(child<QLabel>(keyDialog, "labelNormalMode")->text().contains(QStringLiteral(">Show simple options<")));
    }

private:
    QTemporaryDir m_home;
};

// QTEST_MAIN creates the application and runs each private slot. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(DialogLinksTest)
#include "DialogLinksTest.moc"
