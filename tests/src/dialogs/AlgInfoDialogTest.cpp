/*
 * Tests CAlgInfoDialog in two ways: the static algInfoText report, checked against whole expected
 * strings built from the helpers below, and the dialog's list and report pane, driven by a
 * CTestAlgProvider. Showing the dialog fills the list, selects the first row and starts a timer;
 * the report pane is filled only when that timer fires. That is why every widget test waits with
 * QTRY_* before reading the text. Each test shows the report in algorithm id order, not list
 * order, and shows that a burst of selection changes gives one report.
 */
#include "dialogs/AlgInfoDialog.h"

#include "DialogTestSupport.h"
#include "TestAlgProvider.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

using dialogtest::child;
using SAlg = CAlgInfoDialog::SAlg;
using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;

// Every expected SAlg in these tests pairs an algorithm id with the Crypto++ library tag.
SAlg cpp(ESymAlg alg)
{
    return {ECryptoLib::CryptoPP, alg};
}

// 51 slashes and a CRLF open each algorithm's section of the report; every report line ends in
// CRLF.
QString const kSeparator = QString(51, QLatin1Char('/')) + QStringLiteral("\r\n");
QString const kHashLine = QStringLiteral("Hash function to calculate a key via password: ");

// Expected only when the hash is longer than the key. For example, SHA3-224 gives 28 bytes and the
// AES-128 key takes 16, so the note reads "from 28 to 16".
QString truncationNote(int from, int to)
{
    return QStringLiteral("The length of the hash is not equal to the length of key. Therefore, the hash will be "
                          "truncated from %1 to %2 bytes.\r\n")
        .arg(from)
        .arg(to);
}

// The expected section of a CBC block cipher. The block size line repeats the IV size, as it does
// for every cipher used here. The section ends with the note and one more CRLF, so an empty note
// leaves a blank line.
QString blockCipher(QString const& name, int key, int iv, QString const& hash, QString const& note)
{
    return kSeparator + "Algorithm name: " + name + "\r\n" + QStringLiteral("Key size: %1\r\n").arg(key)
        + QStringLiteral("IV size: %1\r\n").arg(iv) + QStringLiteral("Mandatory block size: %1\r\n").arg(iv)
        + "Cipher mode: CBC\r\n" + kHashLine + hash + "\r\n" + note + "\r\n";
}

} // namespace

class AlgInfoDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
    }

    // A stream cipher's section has a "Stream cipher" line in place of the block size and mode
    // lines, so it is written out in full rather than built with blockCipher.
    void streamAndBlockCipherInAlgorithmOrder()
    {
        // listed AES-256 first, but the report follows the algorithm ids: Salsa20-128 (150) before AES-256 (252)
        QString const expected = kSeparator + "Algorithm name: Salsa20-128\r\n"
            + "Key size: 16\r\n"
              "IV size: 8\r\n"
              "Stream cipher\r\n"
            + kHashLine + "SHA3-224-Old\r\n" + truncationNote(28, 16) + "\r\n"
            + blockCipher("AES-256", 32, 16, "SHA3-256-Old", QString());
        QCOMPARE(CAlgInfoDialog::algInfoText({cpp(ESymAlg::Aes256), cpp(ESymAlg::Salsa20_128)}), expected);
    }

    // In these rows the hash is the smallest SHA3 whose output is at least the key length, or
    // SHA3-512 when none is. For example, RC6-384 has a 48-byte key, which matches SHA3-384 with
    // no note. Threefish-1024 has a 128-byte key, longer than SHA3-512's 64 bytes, and also gets
    // no note.
    void oneBlockCipher_data()
    {
        QTest::addColumn<int>("alg");
        QTest::addColumn<QString>("report");

        QTest::newRow("AES-128, note 28 to 16")
            << int(ESymAlg::Aes128) << blockCipher("AES-128", 16, 16, "SHA3-224-Old", truncationNote(28, 16));
        QTest::newRow("Threefish-1024, key longer than the hash")
            << int(ESymAlg::Threefish1024) << blockCipher("Threefish-1024", 128, 128, "SHA3-512-Old", QString());
        QTest::newRow("MARS-448, note 64 to 56")
            << int(ESymAlg::Mars448) << blockCipher("MARS-448", 56, 16, "SHA3-512-Old", truncationNote(64, 56));
        QTest::newRow("RC6-384, equal lengths")
            << int(ESymAlg::Rc6_384) << blockCipher("RC6-384", 48, 16, "SHA3-384-Old", QString());
        QTest::newRow("Blowfish-448, 8-byte block")
            << int(ESymAlg::Blowfish448) << blockCipher("Blowfish-448", 56, 8, "SHA3-512-Old", truncationNote(64, 56));
        // Id 0 gives a section with an empty name, one line saying the parameters are not defined,
        // an "Unknown" hash and no trailing blank line.
        QTest::newRow("no algorithm") << 0
                                      << kSeparator + "Algorithm name: \r\nThe parameters are not defined\r\n"
                + kHashLine + "Unknown\r\n";
    }

    void oneBlockCipher()
    {
        QFETCH(int, alg);
        QFETCH(QString, report);
        QCOMPARE(CAlgInfoDialog::algInfoText({cpp(static_cast<ESymAlg>(alg))}), report);
    }

    // An empty selection gives an empty string, not even a separator.
    void emptySelectionGivesAnEmptyReport() { QCOMPARE(CAlgInfoDialog::algInfoText({}), QString()); }

    void firstAlgorithmIsReportedAfterOpening()
    {
        CTestAlgProvider provider;
        CAlgInfoDialog dialog;
        dialog.setCryptoAlgProvider(&provider);
        // The dialog's only QTimer child is taken to be the report timer.
        auto* timer = dialog.findChild<QTimer*>();
        QVERIFY(timer != nullptr);
        dialog.show();

        auto* list = child<QListWidget>(dialog, "listWidgetAlgs");
        // 60 is the number of entries CTestAlgProvider offers by default.
        QCOMPARE(list->count(), 60);
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("AES-128"));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), CAlgInfoDialog::kReportDelayMs);

        auto* details = child<QTextEdit>(dialog, "textEditDetails");
        // QTRY_VERIFY runs the event loop until the timer has fired and filled the pane. By then
        // the timer must have stopped.
        QTRY_VERIFY(!details->toPlainText().isEmpty());
        QVERIFY(!timer->isActive());
        QString const report = details->toPlainText();
        QVERIFY(report.contains(QStringLiteral("Algorithm name: AES-128")));
        QVERIFY(report.contains(QStringLiteral("truncated from 28 to 16 bytes.")));
        QVERIFY(details->isReadOnly());
    }

    void everySelectedAlgorithmInIdOrder()
    {
        CTestAlgProvider provider;
        CAlgInfoDialog dialog;
        dialog.setCryptoAlgProvider(&provider);
        dialog.show();
        auto* details = child<QTextEdit>(dialog, "textEditDetails");
        QTRY_VERIFY(!details->toPlainText().isEmpty());

        child<QListWidget>(dialog, "listWidgetAlgs")->selectAll();
        // The list shows AES-128 first, but the report sorts by id: Sosemanuk-128 comes first and
        // AES-128 is seventh (index 6).
        QTRY_COMPARE(details->toPlainText().count(QStringLiteral("Algorithm name:")), 60);
        QStringList names;
        for (QString const& line : details->toPlainText().split(QLatin1Char('\n'))) {
            // mid(16) drops the 16 characters of "Algorithm name: ", and trimmed() removes the
            // '\r' left over from splitting on '\n'.
            if (line.startsWith(QStringLiteral("Algorithm name: ")))
                names << line.mid(16).trimmed();
        }
        QCOMPARE(names.first(), QStringLiteral("Sosemanuk-128"));
        QCOMPARE(names.last(), QStringLiteral("Kalyna-512"));
        QCOMPARE(names.indexOf(QStringLiteral("AES-128")), 6);
    }

    void quickChangesGiveOneReportForTheLastSelection()
    {
        CTestAlgProvider provider;
        CAlgInfoDialog dialog;
        dialog.setCryptoAlgProvider(&provider);
        dialog.show();
        auto* timer = dialog.findChild<QTimer*>();
        auto* details = child<QTextEdit>(dialog, "textEditDetails");
        QTRY_VERIFY(!details->toPlainText().isEmpty());

        // The spy counts timeouts only after the first report, so it sees the reports caused by
        // the five changes alone.
        QSignalSpy reports(timer, &QTimer::timeout);
        auto* list = child<QListWidget>(dialog, "listWidgetAlgs");
        // All five changes happen before the delay runs out, so the timer fires once. Only row 29,
        // MARS-448, is reported.
        for (int row : {3, 4, 5, 6, 29})
            list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        QTRY_COMPARE(reports.count(), 1);
        QVERIFY(!timer->isActive());
        QString const report = details->toPlainText();
        QCOMPARE(report.count(QStringLiteral("Algorithm name:")), 1);
        QVERIFY(report.contains(QStringLiteral("Algorithm name: MARS-448")));
    }

    void clearingTheSelectionEmptiesTheReport()
    {
        CTestAlgProvider provider;
        CAlgInfoDialog dialog;
        dialog.setCryptoAlgProvider(&provider);
        dialog.show();
        auto* details = child<QTextEdit>(dialog, "textEditDetails");
        QTRY_VERIFY(!details->toPlainText().isEmpty());
        // Clearing the selection must also replace the previous report, here with an empty one.
        child<QListWidget>(dialog, "listWidgetAlgs")->clearSelection();
        QTRY_VERIFY(details->toPlainText().isEmpty());
    }

    void disabledEntriesAreListedAndSelectable()
    {
        // The second field of each entry is a flag. An entry given false is still listed, enabled
        // and selectable.
        CTestAlgProvider provider({{cpp(ESymAlg::Aes128), false}, {cpp(ESymAlg::Aes256), true}});
        CAlgInfoDialog dialog;
        dialog.setCryptoAlgProvider(&provider);
        dialog.show();
        auto* list = child<QListWidget>(dialog, "listWidgetAlgs");
        QCOMPARE(list->count(), 2);
        QVERIFY(list->item(0)->flags() & Qt::ItemIsSelectable);
        QVERIFY(list->item(0)->flags() & Qt::ItemIsEnabled);
        // itemAlg reads back the algorithm stored on a list item.
        QCOMPARE(dialog.itemAlg(list->item(1)), cpp(ESymAlg::Aes256));
    }

    void itemsWithoutAnAlgorithm()
    {
        CAlgInfoDialog dialog;
        // A null item, or an item carrying no algorithm data, gives a default SAlg.
        QCOMPARE(dialog.itemAlg(nullptr), SAlg{});
        QListWidgetItem bare(QStringLiteral("no data"));
        QCOMPARE(dialog.itemAlg(&bare), SAlg{});
    }

    void withoutProviderTheListStaysEmpty()
    {
        CAlgInfoDialog dialog;
        dialog.show();
        // Without a provider, showing the dialog adds no rows.
        QCOMPARE(child<QListWidget>(dialog, "listWidgetAlgs")->count(), 0);
    }

    void secondShowKeepsListAndSelection()
    {
        CTestAlgProvider provider;
        CAlgInfoDialog dialog;
        dialog.setCryptoAlgProvider(&provider);
        dialog.show();
        auto* list = child<QListWidget>(dialog, "listWidgetAlgs");
        list->setCurrentRow(5, QItemSelectionModel::ClearAndSelect);
        dialog.hide();
        // Showing the dialog again must not rebuild the list or move the selection back to row 0.
        dialog.show();
        QCOMPARE(list->count(), 60);
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems().first(), list->item(5));
    }

    void okAccepts()
    {
        CAlgInfoDialog dialog;
        dialog.show();
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Information about algorithms"));
        QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

private:
    // QTemporaryDir removes the folder when the test object is destroyed.
    QTemporaryDir m_home;
};

QTEST_MAIN(AlgInfoDialogTest)
#include "AlgInfoDialogTest.moc"
