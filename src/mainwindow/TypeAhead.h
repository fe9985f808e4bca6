#pragma once

#include "mainwindow/X11KeyRelay.h"

#include <QEvent>
#include <QObject>
#include <QString>

#include <vector>

class QKeyEvent;
class QWidget;

// Keys typed right after the user starts a job, before its dialog is on the screen, go to that dialog.
//
// The dialog takes the keyboard only once the window manager has mapped and focused it; until then the keys reach
// the main window. Qt drops every key that reaches a window blocked by a modal dialog, and the main window would
// take a key meant for the password as a key of its own. So from the action on, the keys that reach the main
// window are held: as events of the window while it prepares the job (what the system has queued is collected
// just before a dialog is shown), and on X11 also straight from the server once the dialog is shown. When the next
// dialog is active the held keys are typed into its focus field (the first field of a secret dialog), in order. A
// job that opens no dialog drops what was held.
class CTypeAhead : public QObject
{
public:
    // Holds the keys that reach window (a top-level widget).
    explicit CTypeAhead(QWidget* window);
    ~CTypeAhead() override;

    // Starts holding.
    void hold();
    // While holding: delivers what the system has queued for the window, so those keys are held rather than lost
    // to the modal dialog about to be shown.
    void collectQueued();
    // Stops holding; keys not yet handed to a dialog are forgotten (they may be part of a password).
    void drop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SKey
    {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool autoRepeat = false;
        ushort count = 1;
    };

    void keep(QKeyEvent const& event);
    // Types the held keys into the dialog's focus field and stops holding.
    void replayInto(QWidget* dialog);
    void forgetKeys();
    void stopHoldingEvents();

    QWidget* m_window;
    bool m_holding = false;
    // The dialog is active; the replay is queued behind its activation, and keys that reach the dialog before it are
    // held too, so they come after the earlier ones.
    QWidget* m_target = nullptr;
    std::vector<SKey> m_keys;
    // On X11 the keys that come once the dialog is shown never become events of the window: taken from the server.
    CX11KeyRelay m_x11;
};
