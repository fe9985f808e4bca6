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
// first key was typed within kGuardMs of the dialog being put on the screen is dropped to its end however long it is:
// never shown, never a name, Enter and Escape included. A key typed after a longer gap was typed by someone who has
// read the dialog: it passes, and so does everything after it. Only dialogs Qt draws itself are guarded; a desktop's
// own file chooser takes its keys before the program sees them.
//
// Keys are judged by when they were typed, not by when the program gets to them: a program that stalls (a busy
// machine, a process swapped out or stopped) finds a blind burst and its Enter all at once, and must still drop them.
// On X11 every key carries the time the server gave it, and the dialog's start on the screen is taken from the same
// server clock. Where keys carry no time the guard can compare (other platforms), they are judged by when they are
// handled, and the guard also starts again when the dialog first becomes active.
class CTypingGuard : public QObject
{
public:
    // How long after the dialog is put on the screen a first key still begins a burst that is dropped.
    static constexpr qint64 kGuardMs = 1000;
    // Keys closer together than this belong to one burst.
    static constexpr qint64 kBurstGapMs = 250;

    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;
    // Whether the key events' timestamps tell the time on the guard's clock.
    enum class EKeyTimes
    {
        Stamped,
        Handled
    };

    // Guards dialog (a top-level widget) from now on; the guard goes with the dialog. A dialog guarded already keeps
    // its guard. Without a clock the guard takes the X server's clock and the keys' timestamps on X11, the system's
    // steady clock and the time keys are handled elsewhere; a clock that is given comes with what keys are judged by.
    static void guard(QWidget* dialog, Clock clock = Clock(), EKeyTimes keyTimes = EKeyTimes::Stamped);

    // Keys of a burst were dropped before the dialog had the keyboard (they reached the window behind it), the last
    // typed at typedAt, a key event's timestamp: the burst runs on into the dialog. Nothing happens where keys are not
    // judged by their timestamps, or when typedAt is 0 (not known).
    static void continueBurst(QWidget* dialog, ulong typedAt);

    // The line that tells the user that keys were dropped: a child of dialog, hidden until its guard drops one. The
    // caller places it in the dialog's layout.
    static QLabel* newNotice(QWidget* dialog);
    // Shows the dialog's notice, if it has one: keys typed before it appeared or in its first second were dropped.
    static void tellDropped(QWidget* dialog);

    ~CTypingGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CTypingGuard(QWidget* dialog, Clock clock, bool keysCarryTime);

    // The dialog is on the screen from about now: the guard counts from here.
    void start();
    // Whether the key event, meant for a widget of the dialog, is dropped; a key press that passes ends the guard.
    bool drops(QEvent* event);
    bool dropsKeyAt(qint64 typedAt) const;
    // When the key was typed, on m_clock.
    qint64 typedAt(QEvent* event) const;
    // A key event's timestamp on m_clock; the server's clock is 32 bits wide and wraps, so it is read as the
    // distance from the guard's start.
    qint64 onClock(ulong timestamp) const;
    void end();

    QWidget* m_dialog;
    Clock m_clock;
    // Whether the key events' timestamps are on m_clock.
    bool m_keysCarryTime;
    // When the guard started, on m_clock.
    qint64 m_start = 0;
    // Until this time on m_clock a first key begins a burst that is dropped.
    qint64 m_until = 0;
    // The last key dropped, once a burst is being dropped.
    std::optional<qint64> m_lastDropped;
    // The last key of a burst that went to the window behind before the dialog had the keyboard.
    std::optional<qint64> m_burstBefore;
    bool m_activated = false;
};

} // namespace thisapp
