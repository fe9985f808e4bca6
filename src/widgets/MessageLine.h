#pragma once

// The message line of a window: a read-only label whose text colour tells information, success and error apart.

#include <QColor>
#include <QPalette>
#include <QString>

class QLabel;

namespace thisapp {

// Makes label a message line with palette's colours: plain text that wraps at word ends, selectable with the mouse
// for copying, and one line high while it is empty, so the first message does not push the controls around.
void setUpMessageLine(QLabel* label, QPalette const& palette);

// Gives palette the text colour (every colour group), hands it to label and shows the whole text there, from its
// first word on, on as many lines as it needs; a window too low for them grows. The text is also the tool tip.
void showLineMessage(QLabel* label, QPalette& palette, QColor const& color, QString const& text);

// Makes the label's window as much higher as the label's wrapped text needs beyond the room it has now; a window
// not shown yet is left alone. For windows that set their own height after a message was shown.
void growWindowForMessage(QLabel* label);

} // namespace thisapp
