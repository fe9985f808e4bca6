// Links into a test program in place of the C library's fcntl: every open-file-description lock request (set, wait or
// ask) is answered ENOLCK, as on network and FUSE file systems that have no such locks. Every other command goes to
// the C library.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

namespace {

using Fcntl = int (*)(int, int, ...);

Fcntl realFcntl(char const* name)
{
    return reinterpret_cast<Fcntl>(::dlsym(RTLD_NEXT, name));
}

int answer(char const* name, int fd, int cmd, void* arg)
{
    if (cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW || cmd == F_OFD_GETLK) {
        errno = ENOLCK;
        return -1;
    }
    static Fcntl const real = realFcntl(name);
    return real(fd, cmd, arg);
}

} // namespace

extern "C" int fcntl(int fd, int cmd, ...)
{
    va_list args;
    va_start(args, cmd);
    void* const arg = va_arg(args, void*);
    va_end(args);
    return answer("fcntl", fd, cmd, arg);
}

extern "C" int fcntl64(int fd, int cmd, ...)
{
    va_list args;
    va_start(args, cmd);
    void* const arg = va_arg(args, void*);
    va_end(args);
    return answer("fcntl64", fd, cmd, arg);
}
