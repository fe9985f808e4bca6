#include "mainwindow/X11KeyRelay.h"

#include "dialogs/SecretWipe.h"
#include "mainwindow/MainWindowLog.h"
#include "widgets/ServerTime.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The size of every X event on the wire.
constexpr std::size_t kEventSize = 32;
// The flag the server sets in an event that a client sent.
constexpr std::uint8_t kSentFlag = 0x80;

// The connection Qt opened to the display it runs on (-display honoured); null off X11.
xcb_connection_t* qtConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (native == nullptr)
        return nullptr;
    return static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection"));
}

// Whether a held key event is a press (the rest are releases), sent or typed.
bool isKeyPress(std::vector<unsigned char> const& event)
{
    return (event[0] & ~kSentFlag) == XCB_KEY_PRESS;
}

} // namespace

CX11KeyRelay::~CX11KeyRelay()
{
    stop();
}

bool CX11KeyRelay::isAvailable()
{
    return qtConnection() != nullptr;
}

void CX11KeyRelay::hold(WId window)
{
    if (m_connection == nullptr) {
        m_connection = qtConnection();
        if (m_connection == nullptr)
            return;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    m_window = window;
    m_dialog = 0;
    m_passTo = 0;
    m_inFlight = 0;
}

void CX11KeyRelay::passTo(WId window)
{
    m_passTo = window;
}

void CX11KeyRelay::relayTo(WId dialog)
{
    if (m_connection == nullptr || m_dialog != 0)
        return;
    m_dialog = dialog;
    std::vector<Event> held;
    held.swap(m_held);
    send(held);
}

void CX11KeyRelay::stop()
{
    if (m_connection == nullptr)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    m_connection = nullptr;
    m_window = 0;
    m_dialog = 0;
    m_passTo = 0;
    m_inFlight = 0;
    forgetHeld();
}

bool CX11KeyRelay::holdsKeyPress() const
{
    return std::any_of(m_held.begin(), m_held.end(), isKeyPress);
}

ulong CX11KeyRelay::lastHeldKeyTime() const
{
    ulong last = 0;
    for (Event const& event : m_held) {
        if (isKeyPress(event))
            last = thisapp::laterServerTime(last, reinterpret_cast<xcb_key_press_event_t const*>(event.data())->time);
    }
    return last;
}

void CX11KeyRelay::forgetHeld()
{
    for (Event& event : m_held)
        thisapp::internal::wipeSecret(event);
    m_held.clear();
}

bool CX11KeyRelay::nativeEventFilter(QByteArray const& eventType, void* message, long*)
{
    if (m_connection == nullptr || eventType != "xcb_generic_event_t")
        return false;
    auto* generic = static_cast<xcb_generic_event_t*>(message);
    std::uint8_t const type = generic->response_type & ~kSentFlag;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    auto const* key = reinterpret_cast<xcb_key_press_event_t const*>(generic);
    if (m_passTo != 0 && key->event == xcb_window_t(m_passTo)) {
        // Qt hands it to that dialog once it has handled the dialog's activation, which the server sent before.
        return false;
    }
    bool const toWindow = key->event == xcb_window_t(m_window);
    bool const toDialog = m_dialog != 0 && key->event == xcb_window_t(m_dialog);
    if ((generic->response_type & kSentFlag) != 0) {
        // Not typed on the keyboard. One of ours, back from the server: Qt takes it as typed, and a dialog that has
        // gone meanwhile drops it with the rest of its keys; one that another program sent is not held for a dialog.
        if (toDialog && m_inFlight > 0)
            --m_inFlight;
        return false;
    }
    // Until the dialog is active every key is taken: one that reaches the dialog as soon as it has the focus must not
    // overtake those that reached the window before, and one that reaches another window (a file chooser) is not
    // meant for it.
    if (m_dialog != 0 && !toWindow && !(toDialog && m_inFlight > 0))
        return false;
    Event event(kEventSize);
    std::memcpy(event.data(), generic, kEventSize);
    if (m_dialog == 0) {
        m_held.push_back(std::move(event));
    } else {
        std::vector<Event> one;
        one.push_back(std::move(event));
        send(one);
    }
    return true;
}

void CX11KeyRelay::send(std::vector<Event>& events)
{
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(events.size());
    for (Event& event : events) {
        bool const press = isKeyPress(event);
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event.data());
        key->event = xcb_window_t(m_dialog);
        key->child = XCB_NONE;
        cookies.push_back(xcb_send_event_checked(m_connection, 0, key->event,
            press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
            reinterpret_cast<char const*>(event.data())));
        ++m_inFlight;
        thisapp::internal::wipeSecret(event);
    }
    events.clear();
    bool refused = false;
    for (xcb_void_cookie_t const cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            refused = true;
            --m_inFlight;
            std::free(error);
        }
    }
    if (refused) {
        // A key lost on the way would leave the rest out of order: the dialog gets no more from here.
        thisapp::internal::logMainWindow(
            nimbral::logger::ELogLevel::Warning, "Keys typed before the dialog opened could not be passed on to it.");
        stop();
    }
}
