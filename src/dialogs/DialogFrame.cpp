/*
 * Helpers the dialogs call from their constructors and first shows: a plain frame, a size that
 * fits the layout, and a one-time first-show flag.
 */
#include "dialogs/DialogFrame.h"

#include <QAbstractButton>
#include <QDialog>
#include <QIcon>
#include <QLayout>

namespace thisapp {

void setPlainDialogFrame(QDialog* dialog, std::initializer_list<QAbstractButton*> buttons)
{
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    for (QAbstractButton* button : buttons)
        button->setIcon(QIcon());
}

void growToShowContents(QDialog* dialog)
{
    QLayout* layout = dialog->layout();
    if (layout == nullptr)
        return;
    // expandedTo keeps the larger value of each dimension: a dialog of 300x200 whose layout needs
    // 350x150 becomes 350x200.
    QSize const needed = layout->totalMinimumSize();
    dialog->setMinimumSize(dialog->minimumSize().expandedTo(needed));
    dialog->resize(dialog->size().expandedTo(needed));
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
