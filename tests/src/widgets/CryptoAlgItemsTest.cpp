/*
 * Tests the helpers that fill a QListWidget with the algorithms a provider offers and that read or
 * set the chosen algorithm in a list or a combo box. resetCryptoAlgs drops the old items and adds
 * one row per index the provider can read, in provider order, with switched-off entries listed but
 * not usable. listItemCryptoAlg and selectedCryptoAlg read back the SAlg an item holds in its
 * Qt::UserRole data, and setSelectedCryptoAlg moves the current row or index to a matching item.
 * Reads outside the items or through null give an empty SAlg, and null widgets are ignored.
 */
#include "widgets/CryptoAlgItems.h"
#include "FakeCryptoAlgProvider.h"

#include "thisapp/CryptoAlgVariant.h"

#include <QComboBox>
#include <QListWidget>
#include <QtTest>

using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;
using thisapp::SAlg;

namespace {

// Breaks off half-way so the refill must skip indexes it cannot read.
class GappyProvider : public FakeCryptoAlgProvider
{
public:
    // Odd indexes fail before the base class is asked, so of the 60 offered entries only the 30
    // even ones are listed, and row 1 holds entry 2, "AES-256".
    bool cryptoAlgAt(SAlg& alg, bool& enabled, int index) const override
    {
        return index % 2 == 0 && FakeCryptoAlgProvider::cryptoAlgAt(alg, enabled, index);
    }
};

} // namespace

class CryptoAlgItemsTest : public QObject
{
    Q_OBJECT

private slots:
    void refillsInProviderOrder()
    {
        FakeCryptoAlgProvider provider;
        QListWidget list;
        list.addItem(QStringLiteral("stale"));
        // The list already holds a "stale" item, so a count of exactly 60 shows that the refill
        // clears it before adding.
        thisapp::resetCryptoAlgs(&provider, &list);
        QCOMPARE(list.count(), 60);
        QCOMPARE(list.item(0)->text(), QStringLiteral("AES-128"));
        QCOMPARE(list.item(59)->text(), QStringLiteral("Kalyna-512"));
        for (int i = 0; i < list.count(); ++i) {
            QVERIFY(thisapp::listItemCryptoAlg(&list, i) == thisapp::kOfferedCryptoAlgs[i]);
            // Each row carries the offered algorithm of the same index, and an enabled row keeps
            // the flags of a fresh QListWidgetItem.
            QCOMPARE(list.item(i)->flags(), QListWidgetItem().flags());
        }
    }

    void skipsUnreadableEntries()
    {
        GappyProvider provider;
        QListWidget list;
        thisapp::resetCryptoAlgs(&provider, &list);
        QCOMPARE(list.count(), 30);
        QCOMPARE(list.item(1)->text(), QStringLiteral("AES-256"));
    }

    void disabledEntryIsListedButNotSelectable()
    {
        FakeCryptoAlgProvider provider;
        // Entry 2, switched off, is still one of the 60 rows and keeps its place, but it is
        // neither enabled nor selectable; entry 3 next to it stays enabled.
        provider.setEnabled(2, false);
        QListWidget list;
        thisapp::resetCryptoAlgs(&provider, &list);
        QCOMPARE(list.count(), 60);
        const Qt::ItemFlags flags = list.item(2)->flags();
        QVERIFY(!(flags & Qt::ItemIsEnabled));
        QVERIFY(!(flags & Qt::ItemIsSelectable));
        QVERIFY(list.item(3)->flags() & Qt::ItemIsEnabled);
    }

    void nullProviderLeavesTheListEmptyAndNullListIsIgnored()
    {
        QListWidget list;
        list.addItem(QStringLiteral("stale"));
        // A null provider still empties the list, and a null list is ignored without a crash.
        thisapp::resetCryptoAlgs(nullptr, &list);
        QCOMPARE(list.count(), 0);
        FakeCryptoAlgProvider provider;
        thisapp::resetCryptoAlgs(&provider, nullptr);
    }

    void selectsInListAndCombo_data()
    {
        QTest::addColumn<SAlg>("alg");
        QTest::addColumn<int>("expectedRow");
        QTest::newRow("AES-256") << SAlg{ECryptoLib::CryptoPP, ESymAlg::Aes256} << 2;
        QTest::newRow("Kalyna-512") << SAlg{ECryptoLib::CryptoPP, ESymAlg::Kalyna512} << 59;
        // Row 5 is current before each set. Panama is not offered, AES-256 from Botan differs by
        // library, and an empty SAlg matches nothing, so in those three rows the current row stays
        // 5.
        QTest::newRow("not offered") << SAlg{ECryptoLib::CryptoPP, ESymAlg::Panama} << 5;
        QTest::newRow("other library") << SAlg{ECryptoLib::Botan, ESymAlg::Aes256} << 5;
        QTest::newRow("none") << SAlg{} << 5;
    }

    void selectsInListAndCombo()
    {
        QFETCH(SAlg, alg);
        QFETCH(int, expectedRow);
        FakeCryptoAlgProvider provider;
        QListWidget list;
        thisapp::resetCryptoAlgs(&provider, &list);
        list.setCurrentRow(5);
        thisapp::setSelectedCryptoAlg(&list, alg);
        QCOMPARE(list.currentRow(), expectedRow);
        QVERIFY(thisapp::selectedCryptoAlg(&list) == thisapp::kOfferedCryptoAlgs[expectedRow]);

        QComboBox combo;
        // The combo gets the list's texts and Qt::UserRole data, so the same rows must be found in
        // it by the combo overloads.
        for (int i = 0; i < list.count(); ++i)
            combo.addItem(list.item(i)->text(), list.item(i)->data(Qt::UserRole));
        combo.setCurrentIndex(5);
        thisapp::setSelectedCryptoAlg(&combo, alg);
        QCOMPARE(combo.currentIndex(), expectedRow);
        QVERIFY(thisapp::selectedCryptoAlg(&combo) == thisapp::kOfferedCryptoAlgs[expectedRow]);
    }

    void readingOutsideTheItemsGivesNoAlgorithm()
    {
        FakeCryptoAlgProvider provider;
        QListWidget list;
        QComboBox combo;
        QVERIFY(thisapp::selectedCryptoAlg(&list) == SAlg{});
        QVERIFY(thisapp::selectedCryptoAlg(&combo) == SAlg{});
        QVERIFY(thisapp::selectedCryptoAlg(static_cast<QListWidget*>(nullptr)) == SAlg{});
        QVERIFY(thisapp::selectedCryptoAlg(static_cast<QComboBox*>(nullptr)) == SAlg{});
        QVERIFY(thisapp::listItemCryptoAlg(static_cast<QListWidgetItem const*>(nullptr)) == SAlg{});
        thisapp::setSelectedCryptoAlg(static_cast<QListWidget*>(nullptr), thisapp::kDefaultCryptoAlg);
        thisapp::setSelectedCryptoAlg(static_cast<QComboBox*>(nullptr), thisapp::kDefaultCryptoAlg);

        thisapp::resetCryptoAlgs(&provider, &list);
        combo.addItem(QStringLiteral("AES-256"), thisapp::alg2variant(thisapp::kDefaultCryptoAlg));
        // -1 lies before the first row, 60 is one past the last, and 1000 is far out; each must
        // give an empty SAlg.
        for (int index : {-1, 60, 1000})
            QVERIFY(thisapp::listItemCryptoAlg(&list, index) == SAlg{});
        for (int index : {-1, 1})
            QVERIFY(thisapp::listItemCryptoAlg(&combo, index) == SAlg{});
        QVERIFY(thisapp::listItemCryptoAlg(&combo, 0) == thisapp::kDefaultCryptoAlg);
        // -1 clears the current row, so nothing is selected and the read gives an empty SAlg.
        list.setCurrentRow(-1);
        QVERIFY(thisapp::selectedCryptoAlg(&list) == SAlg{});
    }
};

QTEST_MAIN(CryptoAlgItemsTest)
#include "CryptoAlgItemsTest.moc"
