/*
 * Colours and sets a dialog's message line through a palette the dialog keeps.
 */
#include "dialogs/MessageLine.h"

#include <QBrush>
#include <QLineEdit>

namespace thisapp {

void showLineMessage(QLineEdit* line, QPalette& palette, QColor const& color, QString const& text)
{
    palette.setBrush(QPalette::All, QPalette::Text, QBrush(color, Qt::SolidPattern));
    // The palette is updated even when there is no line.
    if (line == nullptr)
        return;
    line->setPalette(palette);
    line->setText(text);
}

} // namespace thisapp
