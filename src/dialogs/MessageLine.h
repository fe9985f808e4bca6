#pragma once

// The message line of a dialog: a read-only line whose text colour tells information, success and error apart.

#include <QColor>
#include <QPalette>
#include <QString>

class QLineEdit;

namespace thisapp {

// Gives palette the text colour (every colour group), hands it to line and shows text there.
void showLineMessage(QLineEdit* line, QPalette& palette, QColor const& color, QString const& text);

} // namespace thisapp
