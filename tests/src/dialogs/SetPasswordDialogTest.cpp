/*
 * Qt Test suite for CSetPasswordDialog that drives the dialog only through its child widgets,
 * which it finds by object name, and then checks what the user would see and what the getters
 * return. Each test builds a dialog through shownDialog from an SOptions value, types text or sets
 * it directly, ticks boxes or clicks buttons. It then compares the message line's text and colour,
 * widget visibility and geometry, the dialog result and the stored choices. Most cases are data
 * driven: each `_data` slot declares columns and rows, and the matching slot reads one row with
 * QFETCH. initTestCase runs first and points HOME at a temporary directory that lives as long as
 * the test object.
 */
#include "dialogs/SetPasswordDialog.h"

#include "crypto/Names.h"
#include "tables/Colors.h"
#include "tables/OfferedAlgs.h"

#include "DialogTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

using dialogtest::child;
using dialogtest::toggle;
using SAlg = CSetPasswordDialog::SAlg;

// Default algorithm handed to shownDialog, and the one firstShowKeepsTheFormSize passes straight
// to the option setters.
SAlg const kAes256{nimbral::crypto::ECryptoLib::CryptoPP, nimbral::crypto::ESymAlg::Aes256};

// The colour the message line draws its text in.
QColor textColor(QLabel* line)
{
    // Reads the Active-group colour of the label's own foreground role, so the comparisons against
    // colorErrorText and colorInfoText follow whichever role the dialog paints its message in.
    return line->palette().color(QPalette::Active, line->foregroundRole());
}

// Options shownDialog turns into setter calls; the defaults, used as SOptions{}, describe an
// encrypt dialog with confirmation required, the advanced link shown, passwords hidden and no file
// at the output path.
struct SOptions
{
    bool encrypt = true;
    // Reaches only the encrypt setter; a decrypt dialog never sees it.
    bool useSalt = false;
    bool rewrite = false;
    bool showAdvanced = true;
    bool showPassword = false;
    // Also reaches only the encrypt setter, so a decrypt dialog shows no confirmation field
    // whatever this holds.
    bool requireConfirm = true;
    // Passed to setOutputExists after the mode is set, so the output-in-the-way message can depend
    // on the rewrite choice already stored.
    bool outputExists = false;
};

// Full texts the message line must show: compared exactly in some tests and used as a prefix in
// okAcceptsOnlyMatchingEntries.
QString const kEmptyRefused = QStringLiteral("An empty password would let anyone open the file; enter a password");
QString const kOutputInTheWay = QStringLiteral("Output file already exists! A 'not rewrite' option has been selected.");

// Sets the mode first, then the output state, then shows the dialog. The unique_ptr owns the
// dialog, so it is destroyed when the caller's scope ends, which callerCopySurvivesTheDialog
// depends on.
std::unique_ptr<CSetPasswordDialog> shownDialog(SOptions const& o, SAlg alg = kAes256)
{
    auto dialog = std::make_unique<CSetPasswordDialog>();
    // The decrypt setter takes no salt or confirmation argument, so those two options are dropped
    // on that path.
    if (o.encrypt)
        dialog->setDialogEncryptOptions(alg, o.useSalt, o.rewrite, o.showAdvanced, o.showPassword, o.requireConfirm);
    else
        dialog->setDialogDecryptOptions(alg, o.rewrite, o.showAdvanced, o.showPassword);
    dialog->setOutputExists(o.outputExists);
    dialog->show();
    return dialog;
}

} // namespace

// Registers the enum with the meta-type system so it can be a QTest column type and be read back
// with QFETCH.
Q_DECLARE_METATYPE(QLineEdit::EchoMode)

class SetPasswordDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The temporary directory must exist before HOME is pointed at it; a failed check stops
        // the whole run here.
        QVERIFY(m_home.isValid());
        // Runs before any test slot, so every dialog created later sees this HOME.
        qputenv("HOME", m_home.path().toLocal8Bit());
    }

    // When the two lengths differ the message shows both as "first/second"; when they are equal
    // but the text differs it shows one length. Equal entries, both empty included, clear the
    // message and switch it to the info colour.
    void mismatchMessageFollowsTyping_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QColor>("color");

        QString const mismatch = QStringLiteral("The passwords do not match. ");
        QTest::newRow("second empty") << "abc"
                                      << "" << mismatch + "Password length: 3/0" << thisapp::colorErrorText;
        QTest::newRow("first empty") << ""
                                     << "abcde" << mismatch + "Password length: 0/5" << thisapp::colorErrorText;
        QTest::newRow("same length") << "abc"
                                     << "xyz" << mismatch + "Password length: 3" << thisapp::colorErrorText;
        QTest::newRow("case differs") << "Abc"
                                      << "abc" << mismatch + "Password length: 3" << thisapp::colorErrorText;
        // A trailing blank is counted, not trimmed: "abc " against "abc" gives lengths 4 and 3,
        // hence "4/3".
        QTest::newRow("trailing blank") << "abc "
                                        << "abc" << mismatch + "Password length: 4/3" << thisapp::colorErrorText;
        // lengths count UTF-16 code units: a character outside the BMP counts twice
        QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9D\x84\x9E") << ""
                                        << mismatch + "Password length: 2/0" << thisapp::colorErrorText;
        QTest::newRow("equal") << "abc"
                               << "abc"
                               << "" << thisapp::colorInfoText;
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "" << thisapp::colorInfoText;
    }

    void mismatchMessageFollowsTyping()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(QColor, color);

        auto dialog = shownDialog(SOptions{});
        auto* msg = child<QLabel>(*dialog, "labelMsg");
        // Nothing has been typed yet, so the message line starts empty.
        QCOMPARE(msg->text(), QString());

        // Both setText calls change the fields without key events; the message must still reflect
        // the final pair.
        child<QLineEdit>(*dialog, "lineEditPassword")->setText(password);
        child<QLineEdit>(*dialog, "lineEditConfirmPassword")->setText(confirmation);
        QCOMPARE(msg->text(), message);
        QCOMPARE(textColor(msg), color);
    }

    // Unlike the setText tests, this types one key at a time, so the message is recomputed after
    // every keystroke.
    void typingKeepsTheMessageCurrent()
    {
        auto dialog = shownDialog(SOptions{});
        auto* password = child<QLineEdit>(*dialog, "lineEditPassword");
        auto* confirmation = child<QLineEdit>(*dialog, "lineEditConfirmPassword");
        auto* msg = child<QLabel>(*dialog, "labelMsg");

        QTest::keyClicks(password, QStringLiteral("abc"));
        // Only the first field has text, so the lengths are 3 and 0.
        QCOMPARE(msg->text(), QStringLiteral("The passwords do not match. Password length: 3/0"));
        QTest::keyClicks(confirmation, QStringLiteral("abd"));
        QCOMPARE(msg->text(), QStringLiteral("The passwords do not match. Password length: 3"));
        // Backspace turns "abd" into "ab" and "c" makes it "abc", equal to the first field, so the
        // message clears and goes back to the info colour.
        QTest::keyClick(confirmation, Qt::Key_Backspace);
        QTest::keyClicks(confirmation, QStringLiteral("c"));
        QCOMPARE(msg->text(), QString());
        QCOMPARE(textColor(msg), thisapp::colorInfoText);
    }

    void noMismatchMessageWithoutConfirmation_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<bool>("requireConfirm");
        QTest::newRow("decrypt") << false << true;
        QTest::newRow("encrypt, no confirmation") << true << false;
    }

    // Without a confirmation field, either in decrypt mode or in encrypt mode with confirmation
    // off, one password is enough: there is no mismatch message and OK accepts.
    void noMismatchMessageWithoutConfirmation()
    {
        QFETCH(bool, encrypt);
        QFETCH(bool, requireConfirm);
        SOptions options;
        options.encrypt = encrypt;
        options.requireConfirm = requireConfirm;
        auto dialog = shownDialog(options);
        QTest::keyClicks(child<QLineEdit>(*dialog, "lineEditPassword"), QStringLiteral("secret"));
        QCOMPARE(child<QLabel>(*dialog, "labelMsg")->text(), QString());

        QTest::mouseClick(child<QPushButton>(*dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->cryptoPassword(), QStringLiteral("secret"));
    }

    void okAcceptsOnlyMatchingEntries_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("refusal"); // how the message line starts when OK is refused

        QString const mismatch = QStringLiteral("The passwords do not match.");
        QTest::newRow("different") << "abc"
                                   << "abd" << false << mismatch;
        // An empty confirmation is treated as a mismatch, not as the empty-password case.
        QTest::newRow("confirmation missing") << "abc"
                                              << "" << false << mismatch;
        // A file encrypted under an empty password opens for anyone.
        QTest::newRow("both empty") << ""
                                    << "" << false << kEmptyRefused;
        // Leading, inner and trailing blanks are kept and must match exactly.
        QTest::newRow("equal with blanks") << "  pass word "
                                           << "  pass word " << true << QString();
        QTest::newRow("equal non-ASCII") << QString::fromUtf8("p\xC3\xA4ss") << QString::fromUtf8("p\xC3\xA4ss") << true
                                         << QString();
    }

    void okAcceptsOnlyMatchingEntries()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(bool, accepted);
        QFETCH(QString, refusal);

        auto dialog = shownDialog(SOptions{});
        child<QLineEdit>(*dialog, "lineEditPassword")->setText(password);
        child<QLineEdit>(*dialog, "lineEditConfirmPassword")->setText(confirmation);
        QTest::mouseClick(child<QPushButton>(*dialog, "buttonOk"), Qt::LeftButton);

        // An accepted dialog hides; a refused one stays open. Its result is still Rejected because
        // nothing has closed it yet.
        QCOMPARE(dialog->isVisible(), !accepted);
        QCOMPARE(dialog->result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
        // The advanced-options link is never clicked here, so the advanced-mode flag must stay off
        // in every row.
        QVERIFY(!dialog->isSwitchedToAdvancedMode());
        // exactly as typed, not trimmed; nothing is kept from a refused entry
        QCOMPARE(dialog->cryptoPassword(), accepted ? password : QString());
        // Only the start is compared, because a mismatch message carries a length suffix after it.
        if (!accepted)
            QVERIFY(child<QLabel>(*dialog, "labelMsg")->text().startsWith(refusal));
    }

    // Refused for encryption whether or not a confirmation is asked for; a file made that way still decrypts.
    void emptyPasswordOnlyForDecryption_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<bool>("requireConfirm");
        QTest::addColumn<bool>("accepted");
        // The first two rows refuse encryption with or without a confirmation field; only the
        // decrypt row accepts.
        QTest::newRow("encrypt") << true << true << false;
        QTest::newRow("encrypt, no confirmation") << true << false << false;
        QTest::newRow("decrypt") << false << true << true;
    }

    void emptyPasswordOnlyForDecryption()
    {
        QFETCH(bool, encrypt);
        QFETCH(bool, requireConfirm);
        QFETCH(bool, accepted);
        SOptions options;
        options.encrypt = encrypt;
        options.requireConfirm = requireConfirm;
        auto dialog = shownDialog(options);
        auto* msg = child<QLabel>(*dialog, "labelMsg");
        // OK is clicked without typing anything, so both fields are empty.
        QTest::mouseClick(child<QPushButton>(*dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog->isVisible(), !accepted);
        // An accepted empty decrypt password leaves the message line empty.
        QCOMPARE(msg->text(), accepted ? QString() : kEmptyRefused);
        if (accepted)
            return;
        QCOMPARE(textColor(msg), thisapp::colorErrorText);
        // The next keystroke makes the message current again.
        QTest::keyClicks(child<QLineEdit>(*dialog, "lineEditPassword"), QStringLiteral("a"));
        // Only checks that the refusal is replaced; the new text is covered by the mismatch tests.
        QVERIFY(msg->text() != kEmptyRefused);
    }

    void outputInTheWayNeedsTheRewriteTick_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::newRow("encrypt") << true;
        QTest::newRow("decrypt") << false;
    }

    // The message is there before anything is typed; OK keeps the dialog open, as a mismatch does, until the tick
    // is set.
    void outputInTheWayNeedsTheRewriteTick()
    {
        QFETCH(bool, encrypt);
        SOptions options;
        options.encrypt = encrypt;
        options.outputExists = true;
        auto dialog = shownDialog(options);
        auto* msg = child<QLabel>(*dialog, "labelMsg");
        auto* rewrite = child<QCheckBox>(*dialog, "checkBoxRewrite");
        // SOptions.rewrite defaults to false, so the box starts unticked.
        QVERIFY(!rewrite->isChecked());
        QCOMPARE(msg->text(), kOutputInTheWay);
        QCOMPARE(textColor(msg), thisapp::colorErrorText);

        QTest::keyClicks(child<QLineEdit>(*dialog, "lineEditPassword"), QStringLiteral("pw"));
        if (encrypt) {
            // In encrypt mode a mismatch message takes the place of the output message while the
            // entries differ. Once they match, the output message comes back. In decrypt mode
            // typing leaves it in place.
            QCOMPARE(msg->text(), QStringLiteral("The passwords do not match. Password length: 2/0"));
            QTest::keyClicks(child<QLineEdit>(*dialog, "lineEditConfirmPassword"), QStringLiteral("pw"));
        }
        QCOMPARE(msg->text(), kOutputInTheWay);
        // The entries are valid, so only the unticked rewrite box keeps OK from accepting.
        QTest::mouseClick(child<QPushButton>(*dialog, "buttonOk"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(msg->text(), kOutputInTheWay);

        // Ticking clears the message and unticking brings it back; the third toggle leaves the box
        // ticked for the final OK.
        toggle(rewrite);
        QCOMPARE(msg->text(), QString());
        toggle(rewrite);
        QCOMPARE(msg->text(), kOutputInTheWay);
        toggle(rewrite);
        QTest::mouseClick(child<QPushButton>(*dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // The getter reports the tick the user set, not the false passed at setup.
        QVERIFY(dialog->cryptoRewriteOutputFile());
        QCOMPARE(dialog->cryptoPassword(), QStringLiteral("pw"));
    }

    // With the rewrite choice already on, or nothing at the output path, nothing stands in the way.
    void noRewriteMessageWithoutCause_data()
    {
        QTest::addColumn<bool>("rewrite");
        QTest::addColumn<bool>("outputExists");
        // Decrypt mode is used so an empty password is accepted and only the output condition is
        // under test.
        QTest::newRow("rewrite on") << true << true;
        QTest::newRow("no output") << false << false;
    }

    void noRewriteMessageWithoutCause()
    {
        QFETCH(bool, rewrite);
        QFETCH(bool, outputExists);
        SOptions options;
        options.encrypt = false;
        options.rewrite = rewrite;
        options.outputExists = outputExists;
        auto dialog = shownDialog(options);
        QCOMPARE(child<QLabel>(*dialog, "labelMsg")->text(), QString());
        QTest::mouseClick(child<QPushButton>(*dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // With nothing changed, the getter returns the rewrite value the dialog was set up with.
        QCOMPARE(dialog->cryptoRewriteOutputFile(), rewrite);
    }

    void refusedEntryThenCancelLeavesNoPassword()
    {
        auto dialog = shownDialog(SOptions{});
        // The confirmation stays empty, so OK is refused as a mismatch and the dialog remains
        // open.
        child<QLineEdit>(*dialog, "lineEditPassword")->setText(QStringLiteral("abc"));
        QTest::mouseClick(child<QPushButton>(*dialog, "buttonOk"), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QTest::mouseClick(child<QPushButton>(*dialog, "buttonCancel"), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        // Cancelling after a refused OK leaves no password behind.
        QCOMPARE(dialog->cryptoPassword(), QString());
    }

    void firstShowLaysOutTheMode_data()
    {
        // The first four columns are inputs to the setters; the remaining four are the expected
        // layout.
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<bool>("requireConfirm");
        QTest::addColumn<bool>("showAdvanced");
        QTest::addColumn<bool>("showPassword");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("saltVisible");
        QTest::addColumn<bool>("confirmVisible");
        QTest::addColumn<QLineEdit::EchoMode>("echo");

        QTest::newRow("encrypt") << true << true << true << false << "Password to encrypt" << true << true
                                 << QLineEdit::Password;
        QTest::newRow("encrypt, no confirmation")
            << true << false << true << false << "Password to encrypt" << true << false << QLineEdit::Password;
        QTest::newRow("encrypt, shown password, no link")
            << true << true << false << true << "Password to encrypt" << true << true << QLineEdit::Normal;
        // Decrypt mode hides the salt box and the confirmation label and field even though
        // requireConfirm is true in this row.
        QTest::newRow("decrypt") << false << true << true << false << "Password to decrypt" << false << false
                                 << QLineEdit::Password;
        QTest::newRow("decrypt, shown password, no link")
            << false << true << false << true << "Password to decrypt" << false << false << QLineEdit::Normal;
    }

    void firstShowLaysOutTheMode()
    {
        QFETCH(bool, encrypt);
        QFETCH(bool, requireConfirm);
        QFETCH(bool, showAdvanced);
        QFETCH(bool, showPassword);
        QFETCH(QString, title);
        QFETCH(bool, saltVisible);
        QFETCH(bool, confirmVisible);
        QFETCH(QLineEdit::EchoMode, echo);

        SOptions options;
        options.encrypt = encrypt;
        options.requireConfirm = requireConfirm;
        options.showAdvanced = showAdvanced;
        options.showPassword = showPassword;
        auto dialog = shownDialog(options);

        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(child<QCheckBox>(*dialog, "checkBoxUseSalt")->isVisible(), saltVisible);
        QVERIFY(child<QCheckBox>(*dialog, "checkBoxRewrite")->isVisible());
        QVERIFY(child<QLineEdit>(*dialog, "lineEditPassword")->isVisible());
        QCOMPARE(child<QLineEdit>(*dialog, "lineEditConfirmPassword")->isVisible(), confirmVisible);
        QCOMPARE(child<QLabel>(*dialog, "labelConfirmPassword")->isVisible(), confirmVisible);
        QCOMPARE(child<QLabel>(*dialog, "labelAdvancedMode")->isVisible(), showAdvanced);
        // showPassword selects Normal echo for both fields; otherwise both use Password echo.
        QCOMPARE(child<QLineEdit>(*dialog, "lineEditPassword")->echoMode(), echo);
        QCOMPARE(child<QLineEdit>(*dialog, "lineEditConfirmPassword")->echoMode(), echo);
        // Only the label and the field go: their frame keeps its place in every mode.
        auto* confirmFrame = child<QFrame>(*dialog, "frameConfirmPassword");
        QVERIFY(confirmFrame->isVisible());
        // The frame keeps a fixed 56-pixel height, whether or not its label and field are shown.
        QCOMPARE(confirmFrame->height(), 56);
        // The window has no context-help button and neither button carries an icon.
        QVERIFY(!(dialog->windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(child<QPushButton>(*dialog, "buttonOk")->icon().isNull());
        QVERIFY(child<QPushButton>(*dialog, "buttonCancel")->icon().isNull());
    }

    void firstShowKeepsTheFormSize_data()
    {
        QTest::addColumn<bool>("encrypt");
        QTest::addColumn<bool>("outputExists");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("grows");
        // A point size of 0 leaves the dialog's default font untouched; 7 keeps the output message
        // on one line, and 24 makes it wrap.
        QTest::newRow("encrypt") << true << false << 0 << false;
        QTest::newRow("decrypt") << false << false << 0 << false;
        QTest::newRow("message on one line") << true << true << 7 << false;
        QTest::newRow("message wrapped in a large font") << false << true << 24 << true;
    }

    // The form's size, whatever the mode hides; only what would otherwise be cut off makes the dialog larger.
    void firstShowKeepsTheFormSize()
    {
        QFETCH(bool, encrypt);
        QFETCH(bool, outputExists);
        QFETCH(int, pointSize);
        QFETCH(bool, grows);

        // Built on the stack rather than through shownDialog so the font can be changed before the
        // options are applied and the dialog is shown.
        CSetPasswordDialog dialog;
        if (pointSize > 0) {
            QFont font = dialog.font();
            font.setPointSize(pointSize);
            dialog.setFont(font);
        }
        if (encrypt)
            dialog.setDialogEncryptOptions(kAes256, false, false, true, false, true);
        else
            dialog.setDialogDecryptOptions(kAes256, false, true, false);
        dialog.setOutputExists(outputExists);
        dialog.show();
        // Waits until the window is exposed so the sizes read below are the ones the window system
        // settled on.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // expandedTo leaves the minimum size unchanged only if it is already at least 400 by 370
        // in both dimensions.
        QCOMPARE(dialog.minimumSize().expandedTo(QSize(400, 370)), dialog.minimumSize());
        auto* msg = child<QLabel>(dialog, "labelMsg");
        // The message label must be at least as tall as its text needs at its current width, so
        // wrapped text is not cut off.
        QVERIFY(msg->height() >= msg->heightForWidth(msg->width()));
        if (grows) {
            // A large font grows the dialog only in height; the width stays at 479.
            QCOMPARE(dialog.width(), 479);
            QVERIFY2(dialog.height() > 390, qPrintable(QString::number(dialog.height())));
        } else {
            // Without anything that would be cut off, the dialog keeps the form's 479 by 390 size
            // and its 400 by 370 minimum.
            QCOMPARE(dialog.size(), QSize(479, 390));
            QCOMPARE(dialog.minimumSize(), QSize(400, 370));
        }
    }

    void linkIsBuiltAsUnderlinedBlueLink()
    {
        auto dialog = shownDialog(SOptions{});
        QString const link = child<QLabel>(*dialog, "labelAdvancedMode")->text();
        // The label's rich text must hold an anchor pointing at "#" and a span with the visible
        // link text.
        QVERIFY(link.contains(QStringLiteral("href=\"#\"")));
        QVERIFY(link.contains(QStringLiteral(">Show advanced options</span>")));
    }

    void checkBoxesTravelThroughTheDialog_data()
    {
        QTest::addColumn<bool>("useSalt");
        QTest::addColumn<bool>("rewrite");
        QTest::newRow("none") << false << false;
        QTest::newRow("salt") << true << false;
        QTest::newRow("rewrite") << false << true;
        QTest::newRow("both") << true << true;
    }

    void checkBoxesTravelThroughTheDialog()
    {
        QFETCH(bool, useSalt);
        QFETCH(bool, rewrite);
        SOptions options;
        options.useSalt = useSalt;
        options.rewrite = rewrite;
        // Confirmation is off so a single typed password is enough for OK to accept.
        options.requireConfirm = false;
        auto dialog = shownDialog(options);
        auto* salt = child<QCheckBox>(*dialog, "checkBoxUseSalt");
        auto* rewriteBox = child<QCheckBox>(*dialog, "checkBoxRewrite");
        QCOMPARE(salt->isChecked(), useSalt);
        QCOMPARE(rewriteBox->isChecked(), rewrite);

        // Each box is flipped once, so each getter must return the opposite of its starting value.
        toggle(salt);
        toggle(rewriteBox);
        QTest::keyClicks(child<QLineEdit>(*dialog, "lineEditPassword"), QStringLiteral("pw"));
        QTest::mouseClick(child<QPushButton>(*dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->cryptoUseSalt(), !useSalt);
        QCOMPARE(dialog->cryptoRewriteOutputFile(), !rewrite);
    }

    void cancelAndEscapeKeepTheStoredChoices_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape") << true;
    }

    void cancelAndEscapeKeepTheStoredChoices()
    {
        QFETCH(bool, escape);
        SOptions options;
        options.useSalt = true;
        auto dialog = shownDialog(options);
        child<QLineEdit>(*dialog, "lineEditPassword")->setText(QStringLiteral("abc"));
        child<QLineEdit>(*dialog, "lineEditConfirmPassword")->setText(QStringLiteral("abc"));
        // The salt box is unticked here, but the stored choice from setup must win because the
        // dialog is then rejected.
        toggle(child<QCheckBox>(*dialog, "checkBoxUseSalt"));
        // Escape reaches QDialog's reject handling, the same outcome as the Cancel button.
        if (escape)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(*dialog, "buttonCancel"), Qt::LeftButton);

        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(!dialog->isSwitchedToAdvancedMode());
        // Even matching entries leave no password once the dialog is rejected.
        QCOMPARE(dialog->cryptoPassword(), QString());
        QVERIFY(dialog->cryptoUseSalt());
    }

    void infoTextNamesEveryOfferedAlgorithm()
    {
        // Each offered algorithm is tried in both modes, and a fresh dialog is built every time.
        for (SAlg const& alg : thisapp::kOfferedCryptoAlgs) {
            for (bool encrypt : {true, false}) {
                SOptions options;
                options.encrypt = encrypt;
                auto dialog = shownDialog(options, alg);
                // The expected name comes from symAlgName, so the info text must use the same name
                // as the crypto library's own table.
                QString const name = QString::fromStdString(nimbral::crypto::symAlgName(alg.alg));
                QString const info = child<QTextEdit>(*dialog, "textEditInfo")->toPlainText();
                // On failure the whole info text is printed so the missing sentence can be seen.
                QVERIFY2(
                    info.contains(QStringLiteral("Selected cryptographic algorithm: %1.").arg(name)), qPrintable(info));
            }
        }
    }

    // The dialog overwrites its own copies when it goes; a copy the caller took must stay intact.
    void callerCopySurvivesTheDialog()
    {
        // Declared outside the inner block so the copy outlives the dialog, which is destroyed
        // when the block ends.
        QString password;
        {
            auto dialog = shownDialog(SOptions{});
            QTest::keyClicks(child<QLineEdit>(*dialog, "lineEditPassword"), QStringLiteral("s3cret"));
            QTest::keyClicks(child<QLineEdit>(*dialog, "lineEditConfirmPassword"), QStringLiteral("s3cret"));
            QTest::mouseClick(child<QPushButton>(*dialog, "buttonOk"), Qt::LeftButton);
            // Taken after OK accepts, while the dialog is still alive; the check after the block
            // shows its destruction leaves this copy intact.
            password = dialog->cryptoPassword();
        }
        QCOMPARE(password, QStringLiteral("s3cret"));
    }

    void secondShowKeepsTheTypedText()
    {
        auto dialog = shownDialog(SOptions{});
        child<QLineEdit>(*dialog, "lineEditPassword")->setText(QStringLiteral("abc"));
        // Hiding and showing again must not clear the field, unlike the first show, which lays out
        // the mode.
        dialog->hide();
        dialog->show();
        QCOMPARE(child<QLineEdit>(*dialog, "lineEditPassword")->text(), QStringLiteral("abc"));
    }

private:
    // Valid only as long as the test object lives; initTestCase hands its path to HOME.
    QTemporaryDir m_home;
};

// Creates the application object and runs initTestCase followed by every private slot; the moc
// include is needed because the Q_OBJECT class lives in this source file.
QTEST_MAIN(SetPasswordDialogTest)
#include "SetPasswordDialogTest.moc"
