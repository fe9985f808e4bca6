#pragma once

// The message line of a window: a read-only label whose text colour tells information, success and error apart.

#include <QColor>
#include <QPalette>
#include <QString>

class CMessageLabel;

namespace thisapp {

// Makes label a message line with palette's colours: plain text that wraps at word ends (a word too long for a line
// anywhere), selectable with the mouse for copying, and one line high while it is empty, so the first message does not
// push the controls around.
void setUpMessageLine(CMessageLabel* label, QPalette const& palette);

// Gives palette the text colour (every colour group), hands it to label and shows the text there, from its first word
// on, on as many lines as it needs; a window too low for them grows, but never past the room the screen leaves to
// windows: what does not fit then is cut from the line's end. The whole text is also the tool tip, and can be
// selected and copied. A window a message grew returns to its height and place before when the message shrinks or is
// cleared; one the user has sized or moved keeps that size or place, and the line shows what fits in it. The window
// fits its message again when it goes to another screen or its screen's room or resolution changes.
void showLineMessage(CMessageLabel* label, QPalette& palette, QColor const& color, QString const& text);

// Sizes the label's window for the label's wrapped text as showLineMessage does; a window not shown yet is left
// alone. For windows that set their own height after a message was shown. The label is one set up above.
void growWindowForMessage(CMessageLabel* label);

} // namespace thisapp
