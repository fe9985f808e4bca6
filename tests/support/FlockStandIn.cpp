// Links into a test program in place of the C library's flock (FlockStandIn.h).
#include "FlockStandIn.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <utility>

namespace {

std::atomic<qvtest::EFlockAnswer> g_answer{qvtest::EFlockAnswer::Local};
std::mutex g_actMutex;
std::function<void()> g_atRelease;

void actIfReleased(int operation)
{
    if ((operation & ~LOCK_NB) != LOCK_UN)
        return;
    std::function<void()> act;
    {
        std::lock_guard<std::mutex> lock(g_actMutex);
        act = std::exchange(g_atRelease, nullptr);
    }
    if (act)
        act();
}

int flockAsRecordLock(int fd, int operation)
{
    int const kind = operation & ~LOCK_NB;
    struct flock whole
    {
    };
    whole.l_type = kind == LOCK_UN ? F_UNLCK : kind == LOCK_EX ? F_WRLCK : F_RDLCK;
    whole.l_whence = SEEK_SET;
    int const command = (operation & LOCK_NB) != 0 || kind == LOCK_UN ? F_SETLK : F_SETLKW;
    if (::fcntl(fd, command, &whole) == 0)
        return 0;
    if (errno == EACCES)
        errno = EWOULDBLOCK;
    return -1;
}

} // namespace

namespace qvtest {

void answerFlock(EFlockAnswer answer)
{
    g_answer = answer;
}

void actAtFlockRelease(std::function<void()> act)
{
    std::lock_guard<std::mutex> lock(g_actMutex);
    g_atRelease = std::move(act);
}

} // namespace qvtest

extern "C" int flock(int fd, int operation)
{
    actIfReleased(operation);
    switch (g_answer.load()) {
    case qvtest::EFlockAnswer::AsRecordLock:
        return flockAsRecordLock(fd, operation);
    case qvtest::EFlockAnswer::None:
        errno = EOPNOTSUPP;
        return -1;
    case qvtest::EFlockAnswer::Local:
        break;
    }
    using Flock = int (*)(int, int);
    static Flock const real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    return real(fd, operation);
}
