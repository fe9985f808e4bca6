#pragma once

#include "mainwindow/MainWindow.h"

// The main window as a user drives it who answers at once: the password turn gives a password and keeps an existing
// output, and every yes-or-no question is answered no.
class CAnsweringWindow : public CMainWindow
{
protected:
    EPasswordAnswer askPassword(SSecretAsk& ask) override
    {
        ask.password = "password";
        ask.rewrite = false;
        return EPasswordAnswer::Password;
    }
    bool askYesNo(QString const&, QString const&) override { return false; }
};
