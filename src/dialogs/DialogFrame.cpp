#include "dialogs/DialogFrame.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFontMetrics>
#include <QIcon>

namespace thisapp {

void setPlainDialogFrame(QDialog* dialog, std::initializer_list<QAbstractButton*> buttons)
{
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    for (QAbstractButton* button : buttons)
        button->setIcon(QIcon());
}

void fitWidthToTitle(QDialog* dialog)
{
    // Title bars mostly draw in the window's font made bold; their icon and buttons are about a bar's height each.
    QFont titleFont = dialog->font();
    titleFont.setBold(true);
    QFontMetrics const metrics(titleFont);
    int const frameButtons = 6 * metrics.height();
    int const width = metrics.horizontalAdvance(dialog->windowTitle()) + frameButtons;
    if (width > dialog->minimumWidth())
        dialog->setMinimumWidth(width);
}

bool CFirstShowFlag::take()
{
    return m_firstShow.with([](bool& firstShow) {
        bool const wasFirst = firstShow;
        firstShow = false;
        return wasFirst;
    });
}

} // namespace thisapp
