#include "dialogs/DialogFrame.h"

#include <QAbstractButton>
#include <QDialog>
#include <QIcon>

namespace thisapp {

void setPlainDialogFrame(QDialog* dialog, std::initializer_list<QAbstractButton*> buttons)
{
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    for (QAbstractButton* button : buttons)
        button->setIcon(QIcon());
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
