#pragma once

// The message line of a window: a read-only label whose text colour tells information, success and error apart.

#include <QColor>
#include <QPalette>
#include <QString>

class CMessageLabel;

namespace thisapp {

// Makes label a message line with palette's colours: plain text that wraps at word ends (a word too long for a line
// anywhere), selectable with the mouse for copying, and one line high while it is empty, so the first message does not
// push the controls around. The label is put into a scroll area that takes its place in its layout (where a layout
// holds it), without frame or background of its own.
void setUpMessageLine(CMessageLabel* label, QPalette const& palette);

// Gives palette the text colour (every colour group), hands it to label and shows the text there, from its first word
// on, on as many lines as it needs; a window too low for them grows, but never past the room the screen leaves to
// windows: what does not fit then scrolls in the line's area (scroll bar, wheel, and the arrow, page, Home and End
// keys once the line or the area has the focus; the area is then in the tab order). The whole text is also the tool
// tip, and can be selected and copied. A window a message grew returns to its height and place before when the
// message shrinks or is cleared; one the user has sized or moved keeps that size or place, and the line's text
// scrolls in what it has there. The window fits its message again when it goes to another screen or its screen's
// room or resolution changes.
void showLineMessage(CMessageLabel* label, QPalette& palette, QColor const& color, QString const& text);

// Sizes the label's window for the label's wrapped text as showLineMessage does; a window not shown yet is left
// alone. For windows that set their own height after a message was shown. The label is one set up above.
void growWindowForMessage(CMessageLabel* label);

} // namespace thisapp
