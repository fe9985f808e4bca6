/*
 * Stands in for desktop-shell entries: the queries report none, the create and remove calls return
 * a default Result, and init only stores the translated menu caption.
 */
#include "thisapp/ShellHelper.h"

#include <QObject>

void CShellHelper::init()
{
    m_menuCaption = QObject::tr("Send To %1");
}

bool CShellHelper::existsAppLink() const
{
    return false;
}

nimbral::gen::Result CShellHelper::createAppLink()
{
    return {};
}

nimbral::gen::Result CShellHelper::removeAppLink()
{
    return {};
}

bool CShellHelper::existsShellContextMenu() const
{
    return false;
}

nimbral::gen::Result CShellHelper::createShellContextMenu()
{
    return {};
}

nimbral::gen::Result CShellHelper::removeShellContextMenu()
{
    return {};
}

void CShellHelper::retranslateUi() { }
