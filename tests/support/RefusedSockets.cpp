// Links into a test program in place of the C library's socket and bind (RefusedSockets.h).
#include "RefusedSockets.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/socket.h>

namespace {

// Errno values set by refuseUnixSockets, where 0 lets the call through. They are atomic because a
// test writes them while socket and bind read them, on whatever thread.
std::atomic<int> g_socketErr{0};
std::atomic<int> g_bindErr{0};

template <class Function>
Function real(char const* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

namespace qvtest {

void refuseUnixSockets(int socketErr, int bindErr)
{
    g_socketErr = socketErr;
    g_bindErr = bindErr;
}

} // namespace qvtest

extern "C" int socket(int domain, int type, int protocol)
{
    // Only AF_UNIX is refused: an AF_INET socket still reaches the C library while g_socketErr is
    // set.
    if (domain == AF_UNIX && g_socketErr != 0) {
        errno = g_socketErr;
        return -1;
    }
    using Socket = int (*)(int, int, int);
    static Socket const open = real<Socket>("socket");
    return open(domain, type, protocol);
}

extern "C" int bind(int fd, sockaddr const* address, socklen_t length)
{
    // A null address has no family to check, so it goes on to the C library.
    if (address != nullptr && address->sa_family == AF_UNIX && g_bindErr != 0) {
        errno = g_bindErr;
        return -1;
    }
    using Bind = int (*)(int, sockaddr const*, socklen_t);
    static Bind const give = real<Bind>("bind");
    return give(fd, address, length);
}
