#pragma once

// An X display of the test's own: Xvfb on a free display number (it picks one and reports it through -displayfd) with
// openbox as its window manager, so windows are mapped, placed and focused as on a desktop. Both are ended with the
// session. Start it before the Qt application exists: it points DISPLAY and the Qt platform at the new display.

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace x11test {

class CX11Session
{
public:
    CX11Session() = default;
    ~CX11Session()
    {
        end(m_windowManager);
        end(m_server);
    }
    CX11Session(CX11Session const&) = delete;
    CX11Session& operator=(CX11Session const&) = delete;

    // Starts both programs and waits until the window manager runs; false, with the reason in error(), otherwise.
    // A server that goes again at once (another one took its display number in the same moment, as tests running
    // side by side may) is started afresh, on another number.
    bool start()
    {
        bool started = false;
        for (int attempt = 0; attempt < kAttempts && !started; ++attempt) {
            started = startServer() && startWindowManager();
            if (!started) {
                end(m_windowManager);
                end(m_server);
            }
        }
        if (!started)
            return false;
        setenv("DISPLAY", m_display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return true;
    }

    std::string const& display() const { return m_display; }
    // The window manager's process: a test may stop it for a while, as a busy desktop is slow to show a window.
    pid_t windowManager() const { return m_windowManager; }
    std::string const& error() const { return m_error; }

private:
    static constexpr std::chrono::seconds kDeadline{60};
    static constexpr int kAttempts = 3;

    bool startServer()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return fail("pipe failed");
        m_server = fork();
        if (m_server == 0) {
            endWithTheTest();
            close(ready[0]);
            std::string const fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        if (m_server < 0) {
            close(ready[0]);
            return fail("fork failed");
        }
        std::string number = readLine(ready[0]);
        close(ready[0]);
        if (number.empty())
            return fail("Xvfb did not report a display (is the xvfb package installed?)");
        m_display = ":" + number;
        return waitForTheDisplay();
    }

    // Xvfb reports its number once it listens, but on a busy machine it may end right after, or lose its socket to
    // another server that took the same number: the display counts only once it has taken a connection of ours.
    bool waitForTheDisplay()
    {
        auto const deadline = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < deadline) {
            if (displayTakesConnections())
                return true;
            if (waitpid(m_server, nullptr, WNOHANG) == m_server) {
                m_server = -1;
                return fail("Xvfb ended right after it reported its display");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return fail("Xvfb's display took no connection");
    }

    bool displayTakesConnections() const
    {
        xcb_connection_t* connection = xcb_connect(m_display.c_str(), nullptr);
        bool const takes = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        return takes;
    }

    // openbox that ends at once, though the display took a connection just before, is started again: a window
    // manager that could not connect in a busy moment is no reason to give up the display.
    bool startWindowManager()
    {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            if (attempt > 0 && !waitForTheDisplay())
                return false;
            if (startWindowManagerOnce())
                return true;
            if (m_windowManager > 0)
                return false;
        }
        return false;
    }

    // False with the manager's process still set when it runs on without taking the display.
    bool startWindowManagerOnce()
    {
        m_windowManager = fork();
        if (m_windowManager == 0) {
            endWithTheTest();
            setenv("DISPLAY", m_display.c_str(), 1);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (m_windowManager < 0)
            return fail("fork failed");
        auto const deadline = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < deadline) {
            if (windowManagerRuns())
                return true;
            int status = 0;
            if (waitpid(m_windowManager, &status, WNOHANG) == m_windowManager) {
                m_windowManager = -1;
                if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                    return fail("openbox could not be started (is the openbox package installed?)");
                return fail("openbox ended at once");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return fail("openbox did not take the display");
    }

    // An EWMH window manager announces itself on the root window.
    bool windowManagerRuns() const
    {
        xcb_connection_t* connection = xcb_connect(m_display.c_str(), nullptr);
        bool runs = false;
        if (xcb_connection_has_error(connection) == 0) {
            char const name[] = "_NET_SUPPORTING_WM_CHECK";
            xcb_intern_atom_reply_t* atom
                = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
            xcb_window_t const root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
            if (atom != nullptr) {
                xcb_get_property_reply_t* property = xcb_get_property_reply(
                    connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
                runs = property != nullptr && xcb_get_property_value_length(property) > 0;
                std::free(property);
            }
            std::free(atom);
        }
        xcb_disconnect(connection);
        return runs;
    }

    // A test that dies leaves no server behind (nor the output pipes the test runner waits on).
    static void endWithTheTest() { prctl(PR_SET_PDEATHSIG, SIGTERM); }

    static std::string readLine(int fd)
    {
        std::string line;
        auto const deadline = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd wait{fd, POLLIN, 0};
            if (poll(&wait, 1, 100) <= 0)
                continue;
            char c = 0;
            if (read(fd, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
        return std::string();
    }

    static void end(pid_t& pid)
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    bool fail(char const* why)
    {
        m_error = why;
        return false;
    }

    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    std::string m_display;
    std::string m_error;
};

// Keeps the graphics drivers that Qt's GL support has loaded (Mesa's "..._dri.so") in memory to the end of the
// process. Their own start-up keeps a buffer for good, reached from the driver's own data, and they are unloaded when
// Qt closes its display: the leak check at exit would then find the buffer reached from nowhere, with no module to
// name, and report it as a leak of ours. Kept loaded, the buffer stays reachable as in any program that ends without
// unloading its driver, and a real leak is still reported. Call it before the application goes.
inline void keepGraphicsDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            char const* name = info->dlpi_name;
            if (name != nullptr && std::strstr(name, "/dri/") != nullptr && std::strstr(name, "_dri.so") != nullptr) {
                // Loaded already: this marks it never to be unloaded, and loads nothing new.
                if (void* driver = dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
                    dlclose(driver);
            }
            return 0;
        },
        nullptr);
}

} // namespace x11test
