/*
 * Builds list-widget items from an algorithm provider and reads algorithms back from list widgets,
 * their items and combo boxes. Each item stores its algorithm as Qt::UserRole data written by
 * alg2variant and read by variant2alg. The index and current-item readers pass through one bounds
 * check per widget kind, which yields a default SAlg for a null widget or an out-of-range index.
 */
#include "widgets/CryptoAlgItems.h"

#include "thisapp/CryptoAlgVariant.h"

#include <QComboBox>
#include <QListWidget>

namespace thisapp {

namespace {

// The caller owns the returned item. A disabled one loses both the enabled and the selectable
// flag, so it shows greyed and a click does not select it.
QListWidgetItem* newAlgItem(ICryptoAlgProvider const& provider, SAlg const& alg, bool enabled)
{
    auto* item = new QListWidgetItem();
    item->setData(Qt::DisplayRole, QString::fromStdString(provider.cryptoAlgName(alg)));
    item->setData(Qt::UserRole, alg2variant(alg));
    if (!enabled) {
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    }
    return item;
}

} // namespace

void resetCryptoAlgs(ICryptoAlgProvider* provider, QListWidget* listWidget)
{
    if (!listWidget)
        return;
    listWidget->clear();
    if (!provider || provider->cryptoAlgCount() <= 0)
        return;
    // The count is asked for again on each round. An entry the provider fails to give is skipped,
    // so rows need not line up with provider indices.
    for (int i = 0; i < provider->cryptoAlgCount(); ++i) {
        SAlg alg;
        bool enabled = false;
        if (!provider->cryptoAlgAt(alg, enabled, i))
            continue;
        listWidget->insertItem(listWidget->count(), newAlgItem(*provider, alg, enabled));
    }
}

void setSelectedCryptoAlg(QListWidget* listWidget, SAlg const& alg)
{
    if (!listWidget)
        return;
    for (int i = 0; i < listWidget->count(); ++i) {
        // Items are scanned front to back, so the first match wins and a later duplicate is never
        // made current.
        if (listItemCryptoAlg(listWidget, i) == alg) {
            listWidget->setCurrentRow(i);
            return;
        }
    }
}

void setSelectedCryptoAlg(QComboBox* comboBox, SAlg const& alg)
{
    if (!comboBox)
        return;
    for (int i = 0; i < comboBox->count(); ++i) {
        if (listItemCryptoAlg(comboBox, i) == alg) {
            comboBox->setCurrentIndex(i);
            return;
        }
    }
}

SAlg listItemCryptoAlg(QListWidget* listWidget, int index)
{
    // An index of -1, which currentRow gives when nothing is current, ends here and yields a
    // default SAlg.
    if (!listWidget || index < 0 || index >= listWidget->count())
        return {};
    return listItemCryptoAlg(listWidget->item(index));
}

SAlg listItemCryptoAlg(QComboBox* comboBox, int index)
{
    if (!comboBox || index < 0 || index >= comboBox->count())
        return {};
    return variant2alg(comboBox->itemData(index, Qt::UserRole));
}

SAlg listItemCryptoAlg(QListWidgetItem const* item)
{
    return item ? variant2alg(item->data(Qt::UserRole)) : SAlg{};
}

SAlg selectedCryptoAlg(QListWidget* listWidget)
{
    return listWidget ? listItemCryptoAlg(listWidget, listWidget->currentRow()) : SAlg{};
}

SAlg selectedCryptoAlg(QComboBox* comboBox)
{
    return comboBox ? listItemCryptoAlg(comboBox, comboBox->currentIndex()) : SAlg{};
}

} // namespace thisapp
