#include "mainwindow/X11KeyRelay.h"

#include "dialogs/SecretWipe.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstring>

namespace {

// The size of every X event on the wire.
constexpr std::size_t kEventSize = 32;
// The flag the server sets in an event that a client sent.
constexpr std::uint8_t kSentFlag = 0x80;

} // namespace

CX11KeyRelay::~CX11KeyRelay()
{
    stop();
    if (m_connection != nullptr)
        xcb_disconnect(m_connection);
}

bool CX11KeyRelay::isAvailable()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void CX11KeyRelay::hold(WId window)
{
    if (m_active)
        return;
    m_active = true;
    m_window = window;
    m_dialog = 0;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

void CX11KeyRelay::relayTo(WId dialog)
{
    if (!m_active || m_dialog != 0)
        return;
    m_dialog = dialog;
    std::vector<std::vector<unsigned char>> held;
    held.swap(m_held);
    for (auto& event : held)
        send(event);
}

void CX11KeyRelay::stop()
{
    if (!m_active)
        return;
    m_active = false;
    m_window = 0;
    m_dialog = 0;
    m_inFlight = 0;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    for (auto& event : m_held)
        thisapp::internal::wipeSecret(event);
    m_held.clear();
}

bool CX11KeyRelay::nativeEventFilter(QByteArray const& eventType, void* message, long*)
{
    if (!m_active || eventType != "xcb_generic_event_t")
        return false;
    auto* generic = static_cast<xcb_generic_event_t*>(message);
    std::uint8_t const type = generic->response_type & ~kSentFlag;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    auto const* key = reinterpret_cast<xcb_key_press_event_t const*>(generic);
    bool const toWindow = key->event == xcb_window_t(m_window);
    bool const toDialog = m_dialog != 0 && key->event == xcb_window_t(m_dialog);
    if (toDialog && (generic->response_type & kSentFlag) != 0 && m_inFlight > 0) {
        // One of ours, back from the server: Qt takes it as typed.
        --m_inFlight;
        return false;
    }
    // Until the dialog is active every key is taken: one that reaches the dialog as soon as it has the focus must not
    // overtake those that reached the window before.
    if (m_dialog != 0 && !toWindow && !(toDialog && m_inFlight > 0))
        return false;
    std::vector<unsigned char> event(kEventSize);
    std::memcpy(event.data(), generic, kEventSize);
    if (m_dialog == 0)
        m_held.push_back(std::move(event));
    else
        send(event);
    return true;
}

void CX11KeyRelay::send(std::vector<unsigned char>& event)
{
    if (m_connection == nullptr) {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection) != 0) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
        }
    }
    if (m_connection != nullptr) {
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event.data());
        bool const press = (key->response_type & ~kSentFlag) == XCB_KEY_PRESS;
        key->event = xcb_window_t(m_dialog);
        key->child = XCB_NONE;
        xcb_send_event(m_connection, 0, key->event, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
            reinterpret_cast<char const*>(event.data()));
        xcb_flush(m_connection);
        ++m_inFlight;
    }
    thisapp::internal::wipeSecret(event);
}
