#pragma once

#include <QAbstractNativeEventFilter>
#include <QWidget>

#include <vector>

struct xcb_connection_t;

// On X11, the keys the server sends while a secret dialog of the window opens, taken before Qt drops them: the window
// is blocked as soon as the modal dialog is shown, while the keyboard focus follows only when the window manager has
// mapped and focused the dialog. Once the dialog is active they are sent to it again through the server, on Qt's own
// connection, so they are translated as they were typed (layout, Shift); keys that reach the dialog before the last
// of them follow the same way, so none overtakes an earlier one. The server hands out the keys in the order they were
// typed, each with the time it was typed, and the relay keeps both: however late the program gets to them, the dialog
// sees them as they were typed.
class CX11KeyRelay : public QAbstractNativeEventFilter
{
public:
    CX11KeyRelay() = default;
    ~CX11KeyRelay() override;
    CX11KeyRelay(CX11KeyRelay const&) = delete;
    CX11KeyRelay& operator=(CX11KeyRelay const&) = delete;

    // Whether the application runs on X11; the relay does nothing elsewhere.
    static bool isAvailable();

    // Takes every key from now on, the window's and any other window's, until relayTo or stop; a dialog the keys
    // went to before is forgotten.
    void hold(WId window);
    // Leaves the keys that reach window (a dialog the keys are not held for, such as a file chooser) to Qt from now on
    // until the next hold: they were typed once it had the keyboard, and are its own to judge.
    void passTo(WId window);
    // Sends what was taken to the dialog, and from now on the window's keys too.
    void relayTo(WId dialog);
    // Ends the relay; keys not yet sent are forgotten (they may be part of a password).
    void stop();
    // Whether a key was pressed since hold and is still taken, not yet sent.
    bool holdsKeyPress() const;
    // The server's time of the last key taken and not yet sent, as Qt gives it in a key event's timestamp; 0 when
    // none is.
    ulong lastHeldKeyTime() const;

    bool nativeEventFilter(QByteArray const& eventType, void* message, long* result) override;

private:
    using Event = std::vector<unsigned char>;

    void forgetHeld();
    // Sends the events to the dialog and wipes them; a send the server refuses ends the relay.
    void send(std::vector<Event>& events);

    xcb_connection_t* m_connection = nullptr;
    WId m_window = 0;
    WId m_dialog = 0;
    WId m_passTo = 0;
    // Sent to the dialog and not yet back from the server.
    int m_inFlight = 0;
    // The taken key events, 32 bytes each, in the order they came.
    std::vector<Event> m_held;
};
