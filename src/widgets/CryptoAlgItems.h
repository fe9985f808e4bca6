#pragma once

#include "thisapp/CryptoAlgProvider.h"

class QComboBox;
class QListWidget;
class QListWidgetItem;

// Filling, reading and selecting algorithm items in list widgets and combo boxes; GUI thread only.
// Items carry the algorithm as Qt::UserRole data in the encoding of thisapp/CryptoAlgVariant.h.
namespace thisapp {

// Refills the list from the provider in provider order; a disabled entry is shown but cannot be selected.
void resetCryptoAlgs(ICryptoAlgProvider* provider, QListWidget* listWidget);

// Makes the first item holding the algorithm current; nothing changes when no item holds it.
void setSelectedCryptoAlg(QListWidget* listWidget, SAlg const& alg);
void setSelectedCryptoAlg(QComboBox* comboBox, SAlg const& alg);

// The algorithm of one item; {0, 0} when there is no such item.
SAlg listItemCryptoAlg(QListWidget* listWidget, int index);
SAlg listItemCryptoAlg(QComboBox* comboBox, int index);
SAlg listItemCryptoAlg(QListWidgetItem const* item);

// The algorithm of the current item; {0, 0} when nothing is current.
SAlg selectedCryptoAlg(QListWidget* listWidget);
SAlg selectedCryptoAlg(QComboBox* comboBox);

} // namespace thisapp
