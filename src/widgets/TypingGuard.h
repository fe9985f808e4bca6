#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

namespace thisapp {

// Keeps a burst of typing that began before a dialog could be read away from that dialog: a password typed blind
// after starting a job must never become the name in a file chooser, nor answer a question.
//
// For a short time after the dialog is shown, and again after it first becomes active, every key meant for it is
// dropped: never shown, never a name, Enter and Escape included. Each key dropped extends that time while the keys
// keep coming close together, so a burst is dropped to its end however long it is. A user who reads the dialog and
// then types meets no guard: the first key let through ends it. Only dialogs Qt draws itself are guarded; a desktop's
// own file chooser takes its keys before the program sees them.
class CTypingGuard : public QObject
{
public:
    // How long a dialog takes no key after it is shown or activated.
    static constexpr qint64 kGuardMs = 1000;
    // Keys closer together than this are one burst: each one dropped keeps the dialog guarded this much longer.
    static constexpr qint64 kBurstGapMs = 700;

    // Guards dialog (a top-level widget) from now on; the guard goes with the dialog. A dialog guarded already keeps
    // its guard.
    static void guard(QWidget* dialog);

    ~CTypingGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CTypingGuard(QWidget* dialog);

    // Whether the key event, meant for a widget of the dialog, is dropped.
    bool drops(QEvent* event);
    void extendTo(qint64 ms);
    void end();

    QWidget* m_dialog;
    QElapsedTimer m_clock;
    // Milliseconds on m_clock until which keys are dropped.
    qint64 m_until = 0;
    bool m_activated = false;
};

} // namespace thisapp
