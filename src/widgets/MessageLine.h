#pragma once

// The message line of a window: a read-only line whose text colour tells information, success and error apart.

#include <QColor>
#include <QPalette>
#include <QString>

class QLineEdit;

namespace thisapp {

// Gives palette the text colour (every colour group), hands it to line and shows text there from its first word;
// the whole text is the line's tool tip, so what does not fit is still there to read.
void showLineMessage(QLineEdit* line, QPalette& palette, QColor const& color, QString const& text);

} // namespace thisapp
