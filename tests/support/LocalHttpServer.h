#pragma once

// A one-thread HTTP server on 127.0.0.1 for the network-check tests. It serves a bounded number of connections,
// each with the same canned response, and records each request's head. Every wait is bounded, so a client that
// never comes cannot hang a test.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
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

class LocalHttpServer
{
public:
    // response: the bytes sent back; nullptr keeps the connection open without answering until the client goes.
    LocalHttpServer(char const* response, int connections = 1)
        : m_response(response == nullptr ? std::string() : response)
        , m_silent(response == nullptr)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        m_port = bindToFreeLoopbackPort(m_listener);
        ::listen(m_listener, 4);
        m_thread = std::thread([this, connections] { serve(connections); });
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
            }
            ::close(client);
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
    bool m_silent;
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
