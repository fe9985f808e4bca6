/*
 * Qt Test cases for the key and IV dialog in its encrypt and decrypt modes. Each case first sets
 * the mode with setDialogEncryptOptions or setDialogDecryptOptions, giving the algorithm, key and
 * IV sizes and the check box states, may then hand over key and IV bytes, and then shows the
 * dialog and works on its named children. Text put into either field is checked as hexadecimal
 * straight away: each field's background, the message label's text and colour, and whether OK
 * closes all follow from that check. The key and IV getters take typed values only when OK
 * accepts.
 */
#include "dialogs/SetKeyAndIvDialog.h"

#include "tables/Colors.h"

#include "DialogTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

using dialogtest::child;
using dialogtest::toggle;
using SAlg = CSetKeyAndIvDialog::SAlg;
using Bytes = std::vector<unsigned char>;

// AES-256 is used with a 32-byte key and a 16-byte IV throughout; Blowfish-448 is used with 56 and
// 8.
SAlg const kAes256{nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Aes256};
SAlg const kBlowfish448{nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Blowfish448};
constexpr int kAesKey = 32;
constexpr int kAesIv = 16;

// The exact style sheets the dialog sets on a valid (green) and an invalid (red) field; the tests
// compare whole strings, so any change of spelling or spacing breaks them.
QString const kGreen = QStringLiteral("QPlainTextEdit {background-color: rgb(192,255,192)}");
QString const kRed = QStringLiteral("QPlainTextEdit {background-color: rgb(255,128,128)}");

// size bytes counting up from start and wrapping past 255; for example counting(8, 0xF8) gives F8
// through FF.
Bytes counting(int size, int start)
{
    Bytes bytes;
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<unsigned char>(start + i));
    return bytes;
}

// An AES-256 encrypt dialog with salt and rewrite unticked, given the bytes and already shown;
// empty vectors leave both fields empty.
std::unique_ptr<CSetKeyAndIvDialog> encryptDialog(Bytes const& key = {}, Bytes const& iv = {})
{
    auto dialog = std::make_unique<CSetKeyAndIvDialog>();
    dialog->setDialogEncryptOptions(kAes256, kAesKey, kAesIv, false, false);
    dialog->setCryptoIv(iv);
    dialog->setCryptoKey(key);
    dialog->show();
    return dialog;
}

} // namespace

// Registers SAlg so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(CSetKeyAndIvDialog::SAlg)

class SetKeyAndIvDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // HOME moves to a fresh temporary directory before any dialog is built.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
    }

    void newDialogStartsEmptyAndRefusesOk()
    {
        auto dialog = encryptDialog();
        QCOMPARE(child<QPlainTextEdit>(*dialog, "plainTextEditIv")->toPlainText(), QString());
        QCOMPARE(child<QPlainTextEdit>(*dialog, "plainTextEditKey")->toPlainText(), QString());
        // Both empty fields are red, and each message ends in a blank, so the IV's and the key's
        // messages simply follow each other.
        QCOMPARE(child<QPlainTextEdit>(*dialog, "plainTextEditIv")->styleSheet(), kRed);
        QCOMPARE(child<QPlainTextEdit>(*dialog, "plainTextEditKey")->styleSheet(), kRed);
        QCOMPARE(child<QLabel>(*dialog, "labelMsg")->text(), QString("Empty IV. Empty key. "));
        QCOMPARE(child<QLabel>(*dialog, "labelIv")->text(),
            QStringLiteral("Initialization vector (IV), length: 16 bytes (HEX format)"));
        QCOMPARE(child<QLabel>(*dialog, "labelKey")->text(), QStringLiteral("Key, length: 32 bytes (HEX format)"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Key and IV to encrypt"));
        QVERIFY(child<QTextEdit>(*dialog, "textEditInfo")
                    ->toPlainText()
                    .contains(QStringLiteral("Selected cryptographic algorithm: AES-256.")));
        QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(child<QPushButton>(*dialog, "buttonOk")->icon().isNull());

        // No key anyone could guess goes through: OK waits for both fields.
        QTest::mouseClick(child<QPushButton>(*dialog, "buttonOk"), Qt::LeftButton);
        // The click is refused: the dialog stays visible and both getters stay empty.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->cryptoIv().empty());
        QVERIFY(dialog->cryptoKey().empty());
    }

    void decryptionStartsFromZeroBytes_data()
    {
        QTest::addColumn<SAlg>("alg");
        QTest::addColumn<int>("keySize");
        QTest::addColumn<int>("ivSize");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("ivText");

        // Sixteen bytes to a line, and each full line ends in a newline; for Blowfish, 56 bytes
        // make three full lines and a last line of eight with no newline, and the 8-byte IV is a
        // single line with none.
        QString const line16 = QStringLiteral("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n");
        QTest::newRow("AES-256: two key lines, one IV line")
            << kAes256 << kAesKey << kAesIv << line16 + line16 << line16;
        QTest::newRow("Blowfish-448: short IV without separator after it")
            << kBlowfish448 << 56 << 8 << line16 + line16 + line16 + QStringLiteral("00 00 00 00 00 00 00 00")
            << QStringLiteral("00 00 00 00 00 00 00 00");
    }

    // As the fields of a new decryption start, and what OK returns untouched.
    void decryptionStartsFromZeroBytes()
    {
        QFETCH(SAlg, alg);
        QFETCH(int, keySize);
        QFETCH(int, ivSize);
        QFETCH(QString, keyText);
        QFETCH(QString, ivText);

        CSetKeyAndIvDialog dialog;
        // Decrypt mode fills key and IV with zero bytes of the given sizes right away, before any
        // show.
        dialog.setDialogDecryptOptions(alg, keySize, ivSize, false);
        QCOMPARE(dialog.cryptoKey(), Bytes(std::size_t(keySize), 0));
        QCOMPARE(dialog.cryptoIv(), Bytes(std::size_t(ivSize), 0));
        // Empty vectors do not clear those zero bytes: the fields still show them and OK still
        // returns them.
        dialog.setCryptoKey({});
        dialog.setCryptoIv({});
        dialog.show();

        QCOMPARE(child<QPlainTextEdit>(dialog, "plainTextEditKey")->toPlainText(), keyText);
        QCOMPARE(child<QPlainTextEdit>(dialog, "plainTextEditIv")->toPlainText(), ivText);
        QCOMPARE(child<QPlainTextEdit>(dialog, "plainTextEditKey")->styleSheet(), kGreen);
        QCOMPARE(child<QPlainTextEdit>(dialog, "plainTextEditIv")->styleSheet(), kGreen);
        QCOMPARE(child<QLabel>(dialog, "labelMsg")->text(), QString());

        QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // OK parses the shown text back into the same zero bytes.
        QCOMPARE(dialog.cryptoKey(), Bytes(std::size_t(keySize), 0));
        QCOMPARE(dialog.cryptoIv(), Bytes(std::size_t(ivSize), 0));
    }

    void tabOrderRunsFromTheIvOn_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<QStringList>("order");
        // Expected focus order by object name: the IV, the key, the check boxes, then the buttons;
        // decrypt mode has no use-salt box in it.
        QStringList const fields{QStringLiteral("plainTextEditIv"), QStringLiteral("plainTextEditKey")};
        QStringList const buttons{QStringLiteral("buttonOk"), QStringLiteral("buttonCancel")};
        QTest::newRow("encrypt") << true
                                 << fields
                + QStringList{QStringLiteral("checkBoxUseSalt"), QStringLiteral("checkBoxRewrite")} + buttons;
        QTest::newRow("decrypt, no use-salt box")
            << false << fields + QStringList{QStringLiteral("checkBoxRewrite")} + buttons;
    }

    // The dialog opens with the IV focused, and Tab goes on from field to field: no tab character is typed.
    void tabOrderRunsFromTheIvOn()
    {
        QFETCH(bool, encrypt);
        QFETCH(QStringList, order);

        CSetKeyAndIvDialog dialog;
        if (encrypt)
            dialog.setDialogEncryptOptions(kAes256, kAesKey, kAesIv, false, false);
        else
            dialog.setDialogDecryptOptions(kAes256, kAesKey, kAesIv, false);
        dialog.show();
        // The dialog is made active so it takes keyboard focus and the Tab presses reach it.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QString const ivBefore = child<QPlainTextEdit>(dialog, "plainTextEditIv")->toPlainText();

        QStringList reached{dialog.focusWidget()->objectName()};
        // Tab goes to whatever has focus, once for each expected entry after the first, recording
        // where focus lands each time.
        while (reached.size() < order.size()) {
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
            reached << dialog.focusWidget()->objectName();
        }
        QCOMPARE(reached, order);
        // The IV text is unchanged, so Tab moved the focus rather than typing into the field.
        QCOMPARE(child<QPlainTextEdit>(dialog, "plainTextEditIv")->toPlainText(), ivBefore);
    }

    void shortValuesShowOnOneLineWithoutTrailingSeparator()
    {
        CSetKeyAndIvDialog dialog;
        dialog.setDialogEncryptOptions(kBlowfish448, 56, 8, false, false);
        // Eight bytes fill less than one line, so the text ends without a newline.
        dialog.setCryptoIv(counting(8, 0xF8));
        dialog.show();
        QCOMPARE(
            child<QPlainTextEdit>(dialog, "plainTextEditIv")->toPlainText(), QStringLiteral("F8 F9 FA FB FC FD FE FF"));
        QCOMPARE(child<QLabel>(dialog, "labelIv")->text(),
            QStringLiteral("Initialization vector (IV), length: 8 bytes (HEX format)"));
    }

    void valuesOfTheWrongLengthAreIgnored()
    {
        // A 31-byte key and a 17-byte IV are each one off their sizes, so neither is kept or
        // shown.
        auto dialog = encryptDialog(counting(kAesKey - 1, 1), counting(kAesIv + 1, 1));
        QVERIFY(dialog->cryptoKey().empty());
        QVERIFY(dialog->cryptoIv().empty());
        QVERIFY(child<QPlainTextEdit>(*dialog, "plainTextEditKey")->toPlainText().isEmpty());
    }

    void fieldsAreCheckedColouredAndReported_data()
    {
        QTest::addColumn<QString>("iv");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("ivValid");
        QTest::addColumn<bool>("keyValid");

        // iv16 is 32 hex digits, 16 bytes; key32 repeats it, 32 bytes.
        QString const iv16 = QStringLiteral("000102030405060708090A0B0C0D0E0F");
        QString const key32 = iv16 + iv16;
        QTest::newRow("both valid") << iv16 << key32 << "" << true << true;
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "Empty IV. Empty key. " << false << false;
        QTest::newRow("blank IV") << "  \n\t " << key32 << "Empty IV. " << false << true;
        // Three digits cannot make whole bytes, and that is reported as invalid characters, not as
        // a size.
        QTest::newRow("three digits") << "ABC" << key32 << "Invalid IV: invalid hexadecimal characters. " << false
                                      << true;
        // Thirty valid digits then 0G keep the text at 32 characters, so only the bad character
        // can be reported.
        QTest::newRow("letter G") << iv16.left(30) + "0G" << key32 << "Invalid IV: invalid hexadecimal characters. "
                                  << false << true;
        QTest::newRow("non-ASCII letter") << iv16.left(30) + QString::fromUtf8("0\xC3\xA9") << key32
                                          << "Invalid IV: invalid hexadecimal characters. " << false << true;
        // Thirty digits make 15 bytes, reported as the entered size; FF added to key32 makes 33.
        QTest::newRow("IV one byte short")
            << iv16.left(30) << key32 << "Invalid IV size: entered 15 bytes. " << false << true;
        QTest::newRow("key one byte long") << iv16 << key32 + "FF"
                                           << "Invalid key size: entered 33 bytes. " << true << false;
        QTest::newRow("key not hex") << iv16 << "zz"
                                     << "Invalid key: invalid hexadecimal characters. " << true << false;
        // With both fields wrong, the IV's message comes first and the key's follows.
        QTest::newRow("both wrong, IV first") << "00"
                                              << "G"
                                              << "Invalid IV size: entered 1 bytes. "
                                                 "Invalid key: invalid hexadecimal characters. "
                                              << false << false;
    }

    void fieldsAreCheckedColouredAndReported()
    {
        QFETCH(QString, iv);
        QFETCH(QString, key);
        QFETCH(QString, message);
        QFETCH(bool, ivValid);
        QFETCH(bool, keyValid);

        auto dialog = encryptDialog();
        // The check runs as the text changes, so the label and colours are compared with no
        // further events processed.
        child<QPlainTextEdit>(*dialog, "plainTextEditIv")->setPlainText(iv);
        child<QPlainTextEdit>(*dialog, "plainTextEditKey")->setPlainText(key);

        auto* msg = child<QLabel>(*dialog, "labelMsg");
        QCOMPARE(msg->text(), message);
        // Info colour for an empty message, error colour otherwise.
        QCOMPARE(msg->palette().color(QPalette::Active, msg->foregroundRole()),
            message.isEmpty() ? thisapp::colorInfoText : thisapp::colorErrorText);
        QCOMPARE(child<QPlainTextEdit>(*dialog, "plainTextEditIv")->styleSheet(), ivValid ? kGreen : kRed);
        QCOMPARE(child<QPlainTextEdit>(*dialog, "plainTextEditKey")->styleSheet(), keyValid ? kGreen : kRed);
        // checkEnteredData gives the same verdict as the colours.
        QCOMPARE(dialog->checkEnteredData(), ivValid && keyValid);

        // OK closes only with both fields valid; a refusal stores nothing
        QTest::mouseClick(child<QPushButton>(*dialog, "buttonOk"), Qt::LeftButton);
        // The dialog closes only when both fields are valid.
        QCOMPARE(dialog->isVisible(), !(ivValid && keyValid));
        if (!(ivValid && keyValid)) {
            QVERIFY(dialog->cryptoIv().empty());
            QVERIFY(dialog->cryptoKey().empty());
        }
    }

    void looseSpellingsGiveTheSameBytes_data()
    {
        QTest::addColumn<QString>("iv");
        // Four spellings of the same 16 bytes: either case, blanks, tabs, CR LF, trailing
        // newlines, and white space even between the two digits of one byte.
        QTest::newRow("compact upper case") << "F0E1D2C3B4A5968778695A4B3C2D1E0F";
        QTest::newRow("lower case") << "f0e1d2c3b4a5968778695a4b3c2d1e0f";
        QTest::newRow("blanks and line breaks") << "  F0 E1 D2 C3\nB4 A5 96 87\r\n78 69 5A 4B\t3C 2D 1E 0F\n\n";
        QTest::newRow("split pairs") << "F 0E\n1D2C 3b4a5968778695a4b3c2d1e0 f";
    }

    void looseSpellingsGiveTheSameBytes()
    {
        QFETCH(QString, iv);
        Bytes const expected{
            0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87, 0x78, 0x69, 0x5A, 0x4B, 0x3C, 0x2D, 0x1E, 0x0F};
        // The key is valid from the start, so any message could only come from the IV text.
        auto dialog = encryptDialog(counting(kAesKey, 0));
        child<QPlainTextEdit>(*dialog, "plainTextEditIv")->setPlainText(iv);
        QCOMPARE(child<QLabel>(*dialog, "labelMsg")->text(), QString());
        QTest::mouseClick(child<QPushButton>(*dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->cryptoIv(), expected);
    }

    void givenValuesAreShownAndReturned()
    {
        Bytes const key = counting(kAesKey, 0x10);
        Bytes const iv = counting(kAesIv, 0xA0);
        auto dialog = encryptDialog(key, iv);
        // Given bytes are shown in upper-case hex, sixteen to a line with a newline after the full
        // line; OK returns them unchanged.
        QCOMPARE(child<QPlainTextEdit>(*dialog, "plainTextEditIv")->toPlainText(),
            QStringLiteral("A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF\n"));
        QTest::mouseClick(child<QPushButton>(*dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog->cryptoKey(), key);
        QCOMPARE(dialog->cryptoIv(), iv);
    }

    void decryptModeHidesUseSalt()
    {
        CSetKeyAndIvDialog dialog;
        // The last argument ticks the rewrite box; the use-salt box is hidden in decrypt mode and
        // reads false after OK.
        dialog.setDialogDecryptOptions(kAes256, kAesKey, kAesIv, true);
        dialog.setCryptoKey(counting(kAesKey, 0));
        dialog.setCryptoIv(counting(kAesIv, 0));
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Key and IV to decrypt"));
        QVERIFY(!child<QCheckBox>(dialog, "checkBoxUseSalt")->isVisible());
        QVERIFY(child<QCheckBox>(dialog, "checkBoxRewrite")->isChecked());
        QVERIFY(child<QTextEdit>(dialog, "textEditInfo")
                    ->toPlainText()
                    .startsWith(QStringLiteral("Enter the key and IV to decrypt the file.")));
        QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.cryptoUseSalt());
        QVERIFY(dialog.cryptoRewriteOutputFile());
    }

    // Told after what is wrong with the fields, and on its own once they are valid; OK waits for the tick.
    void outputInTheWayNeedsTheRewriteTick()
    {
        QString const inTheWay
            = QStringLiteral("Output file already exists! A 'not rewrite' option has been selected. ");
        CSetKeyAndIvDialog dialog;
        dialog.setDialogDecryptOptions(kAes256, kAesKey, kAesIv, false);
        // Flagged before show, the clash is reported at once, with rewrite unticked.
        dialog.setOutputExists(true);
        dialog.show();
        auto* msg = child<QLabel>(dialog, "labelMsg");
        auto* rewrite = child<QCheckBox>(dialog, "checkBoxRewrite");
        QVERIFY(!rewrite->isChecked());
        QCOMPARE(msg->text(), inTheWay);

        // 32 'b' and 64 'a' digits are valid hex of the right sizes, so the fields are fine and
        // only the clash stays in the message.
        child<QPlainTextEdit>(dialog, "plainTextEditIv")->setPlainText(QString(2 * kAesIv, 'b'));
        child<QPlainTextEdit>(dialog, "plainTextEditKey")->setPlainText(QString(2 * kAesKey, 'a'));
        QCOMPARE(msg->text(), inTheWay);
        QCOMPARE(msg->palette().color(QPalette::Active, msg->foregroundRole()), thisapp::colorErrorText);
        // OK is refused while the clash remains.
        QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        QCOMPARE(msg->text(), inTheWay);

        // Ticking rewrite clears the message and lets OK accept; the key read back is thirty-two
        // 0xAA bytes.
        toggle(rewrite);
        QCOMPARE(msg->text(), QString());
        QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(dialog.cryptoRewriteOutputFile());
        QCOMPARE(dialog.cryptoKey(), Bytes(kAesKey, 0xaa));
    }

    void checkBoxesAreReadAtOk()
    {
        CSetKeyAndIvDialog dialog;
        // Use salt starts ticked and rewrite unticked; both boxes are toggled, and OK must read
        // their new states.
        dialog.setDialogEncryptOptions(kAes256, kAesKey, kAesIv, true, false);
        dialog.show();
        QVERIFY(child<QCheckBox>(dialog, "checkBoxUseSalt")->isChecked());
        toggle(child<QCheckBox>(dialog, "checkBoxUseSalt"));
        toggle(child<QCheckBox>(dialog, "checkBoxRewrite"));
        QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
        QVERIFY(!dialog.cryptoUseSalt());
        QVERIFY(dialog.cryptoRewriteOutputFile());
    }

    void secondShowKeepsTheTypedText()
    {
        auto dialog = encryptDialog();
        // "12" is one byte: after hiding and showing the text stays, and the message still reports
        // the size and the empty key.
        child<QPlainTextEdit>(*dialog, "plainTextEditIv")->setPlainText(QStringLiteral("12"));
        dialog->hide();
        dialog->show();
        QCOMPARE(child<QPlainTextEdit>(*dialog, "plainTextEditIv")->toPlainText(), QStringLiteral("12"));
        QCOMPARE(child<QLabel>(*dialog, "labelMsg")->text(),
            QStringLiteral("Invalid IV size: entered 1 bytes. Empty key. "));
    }

    void messageLineColours_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("color");
        // 0, 1 and 2 choose the info, success and error printers.
        QTest::newRow("info") << 0 << thisapp::colorInfoText;
        QTest::newRow("success") << 1 << thisapp::colorSuccessText;
        QTest::newRow("error") << 2 << thisapp::colorErrorText;
    }

    void messageLineColours()
    {
        QFETCH(int, kind);
        QFETCH(QColor, color);
        auto dialog = encryptDialog();
        QString const text = QStringLiteral("note");
        if (kind == 0)
            dialog->printInfoMessage(text);
        else if (kind == 1)
            dialog->printSuccessMessage(text);
        else
            dialog->printErrorMessage(text);
        auto* msg = child<QLabel>(*dialog, "labelMsg");
        QCOMPARE(msg->text(), text);
        // The colour is set in all three palette groups, so the text keeps it when the window is
        // inactive or the label disabled.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(msg->palette().color(group, msg->foregroundRole()), color);
        // clearMessage empties the text and returns to the info colour.
        dialog->clearMessage();
        QCOMPARE(msg->text(), QString());
        QCOMPARE(msg->palette().color(QPalette::Active, msg->foregroundRole()), thisapp::colorInfoText);
    }

    void nullFieldGetsNoColour()
    {
        CSetKeyAndIvDialog dialog;
        // With a null field the call must simply return; nothing else is checked.
        dialog.setBackgroundColor(nullptr, thisapp::colorValidBackground);
    }

private:
    // Temporary home directory, removed with its contents when the test object is destroyed.
    QTemporaryDir m_home;
};

QTEST_MAIN(SetKeyAndIvDialogTest)
#include "SetKeyAndIvDialogTest.moc"
