#pragma once

// A one-thread HTTP server on 127.0.0.1 for the network-check tests. It serves a bounded number of connections,
// each with the same canned response, and records each request's head. Every wait is bounded, so a client that
// never comes cannot hang a test. It can also stand for a peer that never stops sending: after the response head
// it sends body bytes until its own bounds end the flood.

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webtest {

// Binds the socket to a port on 127.0.0.1 that the system picks, and returns that port.
inline int bindToFreeLoopbackPort(int socket)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// The bounds of a body sent as if without end: it stops once bytes were sent, once time has passed or once the
// client has gone, whichever comes first, and the connection then closes.
struct SEndlessBody
{
    std::size_t bytes = 0;
    std::chrono::milliseconds time{0};
};

class LocalHttpServer
{
public:
    // response: the bytes sent back; nullptr keeps the connection open without answering until the client goes.
    LocalHttpServer(char const* response, int connections = 1)
        : m_response(response == nullptr ? std::string() : response)
        , m_silent(response == nullptr)
    {
        start(connections);
    }

    // One connection: head (a response head without a length, so that only the close ends the body), then the
    // endless body.
    LocalHttpServer(char const* head, SEndlessBody body)
        : m_response(head)
        , m_endless(body)
    {
        start(1);
    }

    ~LocalHttpServer()
    {
        m_thread.join();
        ::close(m_listener);
    }

    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_requests;
    }

    // How many bytes of the endless body went out.
    std::size_t bodyBytesSent() const { return m_bodySent.load(); }

    // Blocks (at most kWaitMs) until a request head has arrived.
    bool waitForRequest()
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        return m_arrived.wait_for(guard, std::chrono::milliseconds(kWaitMs), [this] { return !m_requests.empty(); });
    }

private:
    static constexpr int kWaitMs = 20000;

    static bool readable(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, kWaitMs) == 1;
    }

    void start(int connections)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        m_port = bindToFreeLoopbackPort(m_listener);
        ::listen(m_listener, 4);
        m_thread = std::thread([this, connections] { serve(connections); });
    }

    void serve(int connections)
    {
        for (int i = 0; i < connections && readable(m_listener); ++i) {
            int const client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            std::string head = readHead(client);
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                m_requests.push_back(head);
            }
            m_arrived.notify_all();
            if (m_silent) {
                char byte;
                while (readable(client) && ::recv(client, &byte, 1, 0) > 0) { }
            } else {
                ::send(client, m_response.data(), m_response.size(), MSG_NOSIGNAL);
                sendEndlessBody(client);
            }
            ::close(client);
        }
    }

    void sendEndlessBody(int client)
    {
        std::string const chunk(64 * 1024, 'x');
        auto const end = std::chrono::steady_clock::now() + m_endless.time;
        while (m_bodySent < m_endless.bytes && std::chrono::steady_clock::now() < end) {
            pollfd p{client, POLLOUT, 0};
            if (::poll(&p, 1, 100) < 0)
                return;
            if ((p.revents & (POLLERR | POLLHUP)) != 0)
                return;
            if ((p.revents & POLLOUT) == 0)
                continue;
            std::size_t const size = std::min(chunk.size(), m_endless.bytes - m_bodySent);
            ssize_t const sent = ::send(client, chunk.data(), size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return;
            if (sent > 0)
                m_bodySent += static_cast<std::size_t>(sent);
        }
    }

    static std::string readHead(int client)
    {
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos && readable(client)) {
            ssize_t const n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        return head;
    }

    std::string m_response;
    bool m_silent = false;
    SEndlessBody const m_endless{};
    std::atomic<std::size_t> m_bodySent{0};
    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// A port on 127.0.0.1 that nothing listens on: bound once, then released.
inline int closedPort()
{
    int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int const port = bindToFreeLoopbackPort(fd);
    ::close(fd);
    return port;
}

} // namespace webtest
