#pragma once

#include "mainwindow/X11KeyRelay.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QKeyEvent;
class QWidget;

// Keys typed right after the user starts a job, before its secret dialog is on the screen, go to that dialog and
// nowhere else.
//
// A dialog takes the keyboard only once the window manager has mapped and focused it; until then the keys reach the
// main window. Qt drops every key that reaches a window blocked by a modal dialog, and the main window would take a
// key meant for the password as a key of its own. So from the action on, the keys are held: as events of the window
// while it prepares the job (what the system has queued is collected just before a secret dialog is shown), and on
// X11 also straight from the server. When the secret dialog named by expect() is active, the held keys are typed
// into its focus field, in order, and what follows goes to it until it leaves the screen; from then on the keys are
// held again, for a secret dialog that may follow. When any other window activates first (a file chooser, a question),
// the held keys are wiped and dropped: they may be a password, and must never become a file name. Such a dialog is also
// guarded from the keys that follow at once (CTypingGuard): the user may still be typing blind, and a burst whose keys
// went to the window before it took the keyboard runs on into it. A job that opens no dialog drops what was held.
//
// Keys are held and handed on in the order they were typed, each with the time it was typed (the display server's,
// where it gives one): the dialog they reach sees them as they were typed, however late the program gets to them.
class CTypeAhead : public QObject
{
public:
    // Holds the keys that reach window (a top-level widget).
    explicit CTypeAhead(QWidget* window);
    ~CTypeAhead() override;

    // Holds from now on, for the next secret dialog; keys already held stay. Until drop, every other dialog that is
    // shown is guarded from a burst of typing. First delivers what the system has queued for the window, so those keys
    // are held rather than lost to a modal dialog.
    void hold();
    // The secret dialog about to be shown: the held keys go to it once it is active. Delivers what the system has
    // queued, as hold does.
    void expect(QWidget* dialog);
    // Stops holding and guarding; keys not yet handed to a dialog are wiped.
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
        // When it was typed, as the event gave it; 0 when not known.
        ulong timestamp = 0;
    };

    // Whether the event, which reaches the top-level widget top, is held back; an activation starts the replay or
    // the drop.
    bool holds(QWidget* top, QEvent* event);
    void startHolding();
    void onShown(QWidget* top);
    void onActivated(QWidget* top);
    // Keys not yet handed to a dialog are wiped, and no more are held until hold(); dialogs are still guarded.
    void stopHolding();
    void keep(QKeyEvent const& event);
    // The time the last key dropped or held was typed, as a key event gives it; 0 when none is known.
    ulong lastKeyTime() const;
    // Types the held keys into the dialog's focus field; holding goes on, for a dialog that may follow this one.
    void replayInto(QWidget* dialog);
    void forgetKeys();

    QWidget* m_window;
    // From hold() to drop(): the application's events are watched.
    bool m_watching = false;
    bool m_holding = false;
    // The secret dialog the held keys are for, and how far it has come.
    QPointer<QWidget> m_expected;
    enum class EReplay
    {
        Waiting,
        Queued,
        Done
    };
    EReplay m_replay = EReplay::Waiting;
    std::vector<SKey> m_keys;
    // A key meant for a dialog that is not yet active was dropped since hold (at this time, 0 when not known).
    bool m_droppedEarly = false;
    ulong m_droppedEarlyAt = 0;
    // On X11 the keys that come once a dialog is shown never become events of the window: taken from the server.
    CX11KeyRelay m_x11;
};
