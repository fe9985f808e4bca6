/*
 * Tests CSelectAlgFrame against a FakeCryptoAlgProvider, reaching its combo box by object name.
 * The combo fills only when resetCryptoAlgs runs with a provider set, and its rows follow
 * thisapp::kOfferedCryptoAlgs, which is why selects can compare the selection with
 * kOfferedCryptoAlgs[index]. Other checks cover the form as built, which row setSelectedCryptoAlg
 * picks for each algorithm, and that an entry the provider marks disabled is listed but skipped by
 * the arrow keys.
 */
#include "widgets/SelectAlgFrame.h"
#include "FakeCryptoAlgProvider.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QtTest>

#include <fstream>
#include <sstream>

using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;
using thisapp::SAlg;

class SelectAlgFrameTest : public QObject
{
    Q_OBJECT

private:
    static QComboBox* combo(CSelectAlgFrame& frame)
    {
        return frame.findChild<QComboBox*>(QStringLiteral("comboBoxSelectAlg"));
    }

private slots:
    void formAsBuilt()
    {
        CSelectAlgFrame frame;
        QCOMPARE(frame.objectName(), QStringLiteral("CSelectAlgFrame"));
        QCOMPARE(frame.size(), QSize(155, 59));
        QCOMPARE(frame.minimumWidth(), 155);
        QCOMPARE(frame.maximumWidth(), 195);
        QCOMPARE(frame.windowTitle(), QStringLiteral("Frame"));
        auto* label = frame.findChild<QLabel*>(QStringLiteral("labelSelectAlg"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Algorithm:"));
        QVERIFY(combo(frame));
        QCOMPARE(combo(frame)->maxVisibleItems(), 17);
        QCOMPARE(combo(frame)->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(combo(frame)->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QVERIFY(combo(frame)->styleSheet().contains(QStringLiteral("image: url(:/quorvane/downarrow.png);")));
        QVERIFY(combo(frame)->styleSheet().endsWith(QStringLiteral("    left: 1px;\n}")));
    }

    void withoutProviderTheComboStaysEmpty()
    {
        CSelectAlgFrame frame;
        // With no provider, resetting adds nothing, and the selection is a default-constructed
        // SAlg.
        frame.resetCryptoAlgs();
        QCOMPARE(combo(frame)->count(), 0);
        QVERIFY(frame.selectedCryptoAlg() == SAlg{});
    }

    void settingTheProviderDoesNotFill()
    {
        FakeCryptoAlgProvider provider;
        CSelectAlgFrame frame;
        // Setting the provider alone fills nothing; the rows come only from resetCryptoAlgs.
        frame.setCryptoAlgProvider(&provider);
        QCOMPARE(combo(frame)->count(), 0);
    }

    void fillsFromTheProvider()
    {
        FakeCryptoAlgProvider provider;
        CSelectAlgFrame frame;
        frame.setCryptoAlgProvider(&provider);
        frame.resetCryptoAlgs();
        QComboBox* box = combo(frame);
        QCOMPARE(box->count(), 60);
        QCOMPARE(box->itemText(0), QStringLiteral("AES-128"));
        QCOMPARE(box->itemText(59), QStringLiteral("Kalyna-512"));
        QVERIFY(frame.selectedCryptoAlg() == (SAlg{ECryptoLib::CryptoPP, ESymAlg::Aes128}));
        // A second reset still gives 60 rows, so resetting refills the list rather than appending
        // to it.
        frame.resetCryptoAlgs();
        QCOMPARE(box->count(), 60);
    }

    void selects_data()
    {
        QTest::addColumn<SAlg>("alg");
        QTest::addColumn<int>("index");
        // The default algorithm stands at row 2.
        QTest::newRow("default") << thisapp::kDefaultCryptoAlg << 2;
        QTest::newRow("last") << SAlg{ECryptoLib::CryptoPP, ESymAlg::Kalyna512} << 59;
        // Panama is not offered, and AES-256 from Botan matches no row, so both leave the combo at
        // row 7, where Blowfish-448 put it.
        QTest::newRow("not offered") << SAlg{ECryptoLib::CryptoPP, ESymAlg::Panama} << 7;
        QTest::newRow("other library") << SAlg{ECryptoLib::Botan, ESymAlg::Aes256} << 7;
    }

    void selects()
    {
        QFETCH(SAlg, alg);
        QFETCH(int, index);
        FakeCryptoAlgProvider provider;
        CSelectAlgFrame frame;
        frame.setCryptoAlgProvider(&provider);
        frame.resetCryptoAlgs();
        // Selecting Blowfish-448 first puts the combo at row 7. Algorithms that match nothing can
        // then be seen to keep that row instead of falling to 0.
        frame.setSelectedCryptoAlg({ECryptoLib::CryptoPP, ESymAlg::Blowfish448});
        QCOMPARE(combo(frame)->currentIndex(), 7);
        frame.setSelectedCryptoAlg(alg);
        QCOMPARE(combo(frame)->currentIndex(), index);
        QVERIFY(frame.selectedCryptoAlg() == thisapp::kOfferedCryptoAlgs[index]);
    }

    void disabledEntryIsShownButCannotBePicked()
    {
        FakeCryptoAlgProvider provider;
        // Entry 2 is AES-256, so Down from row 1 must jump to row 3 and Up from 3 back to 1.
        provider.setEnabled(2, false);
        CSelectAlgFrame frame;
        frame.setCryptoAlgProvider(&provider);
        frame.resetCryptoAlgs();
        frame.show();
        QComboBox* box = combo(frame);
        QCOMPARE(box->count(), 60);
        QCOMPARE(box->itemText(2), QStringLiteral("AES-256"));
        box->setFocus();
        box->setCurrentIndex(1);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentIndex(), 3);
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->currentIndex(), 1);
    }
};

QTEST_MAIN(SelectAlgFrameTest)
#include "SelectAlgFrameTest.moc"
