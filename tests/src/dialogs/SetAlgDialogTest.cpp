/*
 * Qt Test cases for the algorithm choice dialog, fed by a CTestAlgProvider that lists 60 entries
 * unless it is given its own. Each case creates a provider and a dialog, hands the provider over
 * with setCryptoAlgProvider, may preset the choice and the default flag, and then shows the
 * dialog. User actions are made on the named children, and the dialog's getters are read after OK,
 * Cancel or Escape. HOME points at a temporary directory for the whole run.
 */
#include "dialogs/SetAlgDialog.h"

#include "DialogTestSupport.h"
#include "TestAlgProvider.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using dialogtest::child;
using dialogtest::toggle;
using SAlg = CSetAlgDialog::SAlg;
using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;

} // namespace

// Registers SAlg so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(SAlg)

class SetAlgDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
    }

    void preselectionBecomesTheCurrentRow_data()
    {
        QTest::addColumn<bool>("preselect");
        QTest::addColumn<SAlg>("preselection");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");
        QTest::addColumn<SAlg>("chosen");

        // Row numbers are positions in the test provider's list: AES-128 is row 0, AES-256 row 2,
        // Blowfish-448 row 7 and Kalyna-512 the last, row 59.
        SAlg const aes128{ECryptoLib::CryptoPP, ESymAlg::Aes128};
        SAlg const aes256{ECryptoLib::CryptoPP, ESymAlg::Aes256};
        SAlg const blowfish448{ECryptoLib::CryptoPP, ESymAlg::Blowfish448};
        SAlg const kalyna512{ECryptoLib::CryptoPP, ESymAlg::Kalyna512};
        // Without any preselection the dialog makes the default algorithm, AES-256, current.
        QTest::newRow("no preselection: the default") << false << SAlg{} << 2 << "Algorithm: AES-256" << aes256;
        QTest::newRow("listed") << true << blowfish448 << 7 << "Algorithm: Blowfish-448" << blowfish448;
        QTest::newRow("last") << true << kalyna512 << 59 << "Algorithm: Kalyna-512" << kalyna512;
        // A preselection the list does not hold, whether a cipher not offered, a listed cipher
        // from another library or a default-constructed SAlg, falls back to row 0, AES-128.
        QTest::newRow("not offered") << true << SAlg{ECryptoLib::CryptoPP, ESymAlg::Panama} << 0 << "Algorithm: AES-128"
                                     << aes128;
        QTest::newRow("other library") << true << SAlg{ECryptoLib::Botan, ESymAlg::Aes256} << 0 << "Algorithm: AES-128"
                                       << aes128;
        QTest::newRow("none") << true << SAlg{} << 0 << "Algorithm: AES-128" << aes128;
    }

    void preselectionBecomesTheCurrentRow()
    {
        QFETCH(bool, preselect);
        QFETCH(SAlg, preselection);
        QFETCH(int, row);
        QFETCH(QString, label);
        QFETCH(SAlg, chosen);

        CTestAlgProvider provider;
        CSetAlgDialog dialog;
        dialog.setCryptoAlgProvider(&provider);
        // Skipping the call and passing an empty SAlg differ: without the call AES-256 is current,
        // with an empty SAlg row 0 is.
        if (preselect)
            dialog.setSelectedCryptoAlg(preselection);
        dialog.show();

        auto* list = child<QListWidget>(dialog, "listWidgetSelectAlg");
        QCOMPARE(list->count(), 60);
        QCOMPARE(list->currentRow(), row);
        // The label names the current row's algorithm after a fixed prefix.
        QCOMPARE(child<QLabel>(dialog, "labelSelectAlg")->text(), label);

        QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedCryptoAlg(), chosen);
        // The as-default flag was never set, so it stays false after OK.
        QVERIFY(!dialog.selectedCryptoAlgAsDefault());
    }

    void labelFollowsTheCurrentItem()
    {
        CTestAlgProvider provider;
        CSetAlgDialog dialog;
        dialog.setCryptoAlgProvider(&provider);
        dialog.show();
        auto* list = child<QListWidget>(dialog, "listWidgetSelectAlg");
        // Setting the current row from code changes the label at once; row 19 is Sosemanuk-128.
        list->setCurrentRow(19);
        QCOMPARE(child<QLabel>(dialog, "labelSelectAlg")->text(), QStringLiteral("Algorithm: Sosemanuk-128"));
        // Row -1 leaves no current item, and the label keeps only its prefix.
        list->setCurrentRow(-1);
        QCOMPARE(child<QLabel>(dialog, "labelSelectAlg")->text(), QStringLiteral("Algorithm:"));
    }

    void okTakesTheChoiceAndTheCheckBox_data()
    {
        QTest::addColumn<bool>("initialDefault");
        QTest::addColumn<bool>("clickBox");
        // Every combination of the starting flag and whether the box is clicked.
        QTest::newRow("unchecked, left") << false << false;
        QTest::newRow("unchecked, ticked") << false << true;
        QTest::newRow("checked, left") << true << false;
        QTest::newRow("checked, unticked") << true << true;
    }

    void okTakesTheChoiceAndTheCheckBox()
    {
        QFETCH(bool, initialDefault);
        QFETCH(bool, clickBox);

        CTestAlgProvider provider;
        CSetAlgDialog dialog;
        dialog.setCryptoAlgProvider(&provider);
        // Set before show, so the box already shows the flag when it opens.
        dialog.setSelectedCryptoAlgAsDefault(initialDefault);
        dialog.show();
        auto* box = child<QCheckBox>(dialog, "checkBoxAsDefault");
        QCOMPARE(box->isChecked(), initialDefault);
        if (clickBox)
            toggle(box);
        // Row 8 in the test provider is Twofish-128, the choice checked after OK.
        child<QListWidget>(dialog, "listWidgetSelectAlg")->setCurrentRow(8);
        QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);

        QCOMPARE(dialog.selectedCryptoAlg(), (SAlg{ECryptoLib::CryptoPP, ESymAlg::Twofish128}));
        // One click flips the flag, so the expected result is true exactly when the two booleans
        // differ: false and true give true, true and true give false.
        QCOMPARE(dialog.selectedCryptoAlgAsDefault(), initialDefault != clickBox);
    }

    void cancelKeepsThePreselection_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape") << true;
    }

    void cancelKeepsThePreselection()
    {
        QFETCH(bool, escape);
        SAlg const preselection{ECryptoLib::CryptoPP, ESymAlg::Serpent256};
        CTestAlgProvider provider;
        CSetAlgDialog dialog;
        dialog.setCryptoAlgProvider(&provider);
        dialog.setSelectedCryptoAlg(preselection);
        dialog.setSelectedCryptoAlgAsDefault(true);
        dialog.show();
        // Both the row and the box are changed before the dialog is rejected; neither change may
        // reach the getters.
        child<QListWidget>(dialog, "listWidgetSelectAlg")->setCurrentRow(0);
        toggle(child<QCheckBox>(dialog, "checkBoxAsDefault"));
        // Escape on the dialog rejects it just as the Cancel button does.
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(dialog, "buttonCancel"), Qt::LeftButton);

        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.selectedCryptoAlg(), preselection);
        // The flag set before show is still reported, although the box was unticked.
        QVERIFY(dialog.selectedCryptoAlgAsDefault());
    }

    void withoutProviderTheListStaysEmpty()
    {
        CSetAlgDialog dialog;
        dialog.show();
        // Without a provider nothing is listed and the label shows only its prefix.
        QCOMPARE(child<QListWidget>(dialog, "listWidgetSelectAlg")->count(), 0);
        QCOMPARE(child<QLabel>(dialog, "labelSelectAlg")->text(), QStringLiteral("Algorithm:"));
        QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // OK still accepts an empty list and returns a default-constructed SAlg.
        QCOMPARE(dialog.selectedCryptoAlg(), SAlg{});
    }

    void providerDecidesOrderNamesAndEnabledEntries()
    {
        SAlg const serpent{ECryptoLib::CryptoPP, ESymAlg::Serpent128};
        SAlg const rc6{ECryptoLib::CryptoPP, ESymAlg::Rc6_128};
        // A two-entry list: Serpent-128 enabled and RC6-128 disabled, with Serpent's display name
        // set empty.
        CTestAlgProvider provider({{serpent, true}, {rc6, false}});
        provider.setName(ESymAlg::Serpent128, "");
        CSetAlgDialog dialog;
        dialog.setCryptoAlgProvider(&provider);
        dialog.show();

        auto* list = child<QListWidget>(dialog, "listWidgetSelectAlg");
        QCOMPARE(list->count(), 2);
        // The disabled entry is listed but cannot be selected.
        QVERIFY(!(list->item(1)->flags() & Qt::ItemIsSelectable));
        // the default algorithm is not listed, so the first row is current; its empty name leaves the label bare
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(child<QLabel>(dialog, "labelSelectAlg")->text(), QStringLiteral("Algorithm:"));
    }

    void formDetails()
    {
        CSetAlgDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select algorithm to encrypt/decrypt file"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(child<QPushButton>(dialog, "buttonOk")->icon().isNull());
        QVERIFY(child<QPushButton>(dialog, "buttonCancel")->icon().isNull());
        QCOMPARE(child<QCheckBox>(dialog, "checkBoxAsDefault")->text(), QStringLiteral("Use as default algorithm"));
    }

    // A title longer than the dialog is the window manager's to shorten: the dialog keeps the form's size.
    void firstShowKeepsTheFormSize()
    {
        CTestAlgProvider provider;
        CSetAlgDialog dialog;
        dialog.setCryptoAlgProvider(&provider);
        dialog.show();
        // 293 x 318 is the form's own size; the long title must not widen it.
        QCOMPARE(dialog.size(), QSize(293, 318));
        // As narrow as the buttons let it be.
        QCOMPARE(dialog.minimumSize(), QSize(dialog.layout()->totalMinimumSize().width(), 150));
    }

    void secondShowKeepsTheUsersRow()
    {
        CTestAlgProvider provider;
        CSetAlgDialog dialog;
        dialog.setCryptoAlgProvider(&provider);
        dialog.show();
        // A row chosen by hand must survive hiding and showing, so later shows do not apply the
        // preselection again.
        child<QListWidget>(dialog, "listWidgetSelectAlg")->setCurrentRow(30);
        dialog.hide();
        dialog.show();
        QCOMPARE(child<QListWidget>(dialog, "listWidgetSelectAlg")->currentRow(), 30);
    }

private:
    // Temporary home directory, removed with its contents when the test object is destroyed.
    QTemporaryDir m_home;
};

QTEST_MAIN(SetAlgDialogTest)
#include "SetAlgDialogTest.moc"
