#pragma once

#include <QStringList>

class QMenuBar;

namespace thisapp {

// Gives each text a keyboard mnemonic ("&File") on its first letter or digit that no earlier text of the list
// uses yet, without regard to case. A text that already has one keeps it and reserves its letter; a text with no
// free letter stays as it is. The visible text does not change.
QStringList withMnemonics(QStringList const& texts);

// Mnemonics for the menu titles of the bar and, within each menu, for its items. Run again after every
// retranslation, since that puts back the plain texts.
void addMenuMnemonics(QMenuBar* menuBar);

} // namespace thisapp
