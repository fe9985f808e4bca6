#include "widgets/MessageLine.h"

#include <QBrush>
#include <QLineEdit>
#include <QTextDocument>

namespace thisapp {

void showLineMessage(QLineEdit* line, QPalette& palette, QColor const& color, QString const& text)
{
    palette.setBrush(QPalette::All, QPalette::Text, QBrush(color, Qt::SolidPattern));
    if (line == nullptr)
        return;
    line->setPalette(palette);
    line->setText(text);
    // A new text leaves the cursor at its end, which scrolls a long message until only its tail shows; the start
    // says what happened.
    line->setCursorPosition(0);
    // A plain tip keeps one line while it fits the screen; one that would pass for markup (a path with a tag-like
    // name in it) is escaped, so it shows as written.
    line->setToolTip(Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text);
}

} // namespace thisapp
