#pragma once

#include "err/Result.h"

#include <QString>

// The program's entries in the desktop shell (file context menu, send-to menu). This desktop offers no such
// integration: nothing exists, and every change succeeds without doing anything, so the window's option handling
// stays the same everywhere.
class CShellHelper
{
public:
    void init();

    bool existsAppLink() const;
    nimbral::gen::Result createAppLink();
    nimbral::gen::Result removeAppLink();

    bool existsShellContextMenu() const;
    nimbral::gen::Result createShellContextMenu();
    nimbral::gen::Result removeShellContextMenu();

    void retranslateUi();

private:
    QString m_menuCaption;
};
