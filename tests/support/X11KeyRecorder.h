#pragma once

// The keys typed on a test's X display, with the times the server gave them: what was really typed, however late
// the typing program (xdotool) or the program under test got to run. It listens on a connection of its own for the
// keyboard's raw key presses (XInput 2), which the server reports whichever window has the focus, before any program
// has taken them.

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace x11test {

class CX11KeyRecorder
{
public:
    explicit CX11KeyRecorder(std::string const& display)
        : m_connection(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(m_connection) != 0)
            return;
        xcb_query_extension_reply_t const* input = xcb_get_extension_data(m_connection, &xcb_input_id);
        if (input == nullptr || !input->present)
            return;
        m_inputOpcode = input->major_opcode;
        // Raw events need version 2 of the extension to be asked for.
        std::free(
            xcb_input_xi_query_version_reply(m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr));
        struct
        {
            xcb_input_event_mask_t head;
            std::uint32_t mask;
        } presses{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS};
        xcb_window_t const root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_generic_error_t* error
            = xcb_request_check(m_connection, xcb_input_xi_select_events_checked(m_connection, root, 1, &presses.head));
        m_recording = error == nullptr;
        std::free(error);
    }
    ~CX11KeyRecorder() { xcb_disconnect(m_connection); }
    CX11KeyRecorder(CX11KeyRecorder const&) = delete;
    CX11KeyRecorder& operator=(CX11KeyRecorder const&) = delete;

    bool isRecording() const { return m_recording; }

    // The server's times of the keys pressed since the last call, in the order they were pressed (modifiers such as
    // Shift included). Every key the server had taken when this is called is in: the answer to a question asked now
    // comes after their events.
    std::vector<std::uint32_t> takePresses()
    {
        std::vector<std::uint32_t> times;
        if (!m_recording)
            return times;
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            auto const* generic = reinterpret_cast<xcb_ge_generic_event_t const*>(event);
            if ((event->response_type & 0x7f) == XCB_GE_GENERIC && generic->extension == m_inputOpcode
                && generic->event_type == XCB_INPUT_RAW_KEY_PRESS)
                times.push_back(reinterpret_cast<xcb_input_raw_key_press_event_t const*>(event)->time);
            std::free(event);
        }
        return times;
    }

private:
    xcb_connection_t* m_connection;
    std::uint8_t m_inputOpcode = 0;
    bool m_recording = false;
};

} // namespace x11test
