#pragma once

#include <QObject>

#include <functional>
#include <optional>

class QLabel;
class QWidget;

namespace thisapp {

// Keeps a burst of typing that began before a dialog could be read away from that dialog: a password typed blind
// after starting a job must never become the name in a file chooser, nor answer a question.
//
// A burst is keys typed at a blind typist's pace, each less than kBurstGapMs after the one before. A burst whose
// first key comes within kGuardMs of the dialog being shown, or of it first becoming active, is dropped to its end
// however long it is: never shown, never a name, Enter and Escape included. A key that comes after a longer gap was
// typed by someone who has read the dialog: it passes, and so does everything after it. Only dialogs Qt draws itself
// are guarded; a desktop's own file chooser takes its keys before the program sees them.
class CTypingGuard : public QObject
{
public:
    // How long after the dialog is shown or activated a first key still begins a burst that is dropped.
    static constexpr qint64 kGuardMs = 1000;
    // Keys closer together than this belong to one burst.
    static constexpr qint64 kBurstGapMs = 250;

    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;

    // Guards dialog (a top-level widget) from now on; the guard goes with the dialog. A dialog guarded already keeps
    // its guard. The clock is the system's steady one unless another is given.
    static void guard(QWidget* dialog, Clock clock = Clock());

    // The line that tells the user that keys were dropped: a child of dialog, hidden until its guard drops one. The
    // caller places it in the dialog's layout.
    static QLabel* newNotice(QWidget* dialog);
    // Shows the dialog's notice, if it has one: keys typed before it appeared were dropped.
    static void tellDropped(QWidget* dialog);

    ~CTypingGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CTypingGuard(QWidget* dialog, Clock clock);

    // Whether the key event, meant for a widget of the dialog, is dropped; a key that passes ends the guard.
    bool drops(QEvent* event);
    bool dropsKeyAt(qint64 now) const;
    void end();

    QWidget* m_dialog;
    Clock m_clock;
    // Until this time on m_clock a first key begins a burst that is dropped.
    qint64 m_until = 0;
    // The last key dropped, once a burst is being dropped.
    std::optional<qint64> m_lastDropped;
    bool m_activated = false;
};

} // namespace thisapp
