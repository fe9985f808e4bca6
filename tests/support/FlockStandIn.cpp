// Links into a test program in place of the C library's flock (FlockStandIn.h).
#include "FlockStandIn.h"

#include <atomic>
#include <cerrno>
#include <deque>
#include <dlfcn.h>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

// Read without the mutex on every flock call, so it is atomic.
std::atomic<qvtest::EFlockAnswer> g_answer{qvtest::EFlockAnswer::Local};
std::mutex g_actMutex;
std::deque<qvtest::SFlockAct> g_acts;
// The process that set the script; -1 until then, so no act runs before a script exists, and a
// forked child, which has a copy of the script but another id, runs none.
pid_t g_scriptedIn = -1;

// The act waiting for a call like operation, taken off the script; empty where there is none.
std::function<void()> nextActAfter(int operation)
{
    // LOCK_NB is masked off: LOCK_UN counts as a Release, while LOCK_SH and LOCK_EX, blocking or
    // not, count as a Take.
    qvtest::EFlockCall const call
        = (operation & ~LOCK_NB) == LOCK_UN ? qvtest::EFlockCall::Release : qvtest::EFlockCall::Take;
    std::lock_guard<std::mutex> lock(g_actMutex);
    // Only the first act can be due; a call of the other kind leaves it waiting.
    if (g_acts.empty() || g_acts.front().after != call || ::getpid() != g_scriptedIn)
        return nullptr;
    std::function<void()> act = std::move(g_acts.front().act);
    g_acts.pop_front();
    return act;
}

int flockAsRecordLock(int fd, int operation)
{
    int const kind = operation & ~LOCK_NB;
    // Zeroed, so l_start and l_len are 0 and the lock covers the whole file however it grows.
    struct flock whole
    {
    };
    whole.l_type = kind == LOCK_UN ? F_UNLCK : kind == LOCK_EX ? F_WRLCK : F_RDLCK;
    whole.l_whence = SEEK_SET;
    // Only a blocking take waits (F_SETLKW); a release or a LOCK_NB call does not.
    int const command = (operation & LOCK_NB) != 0 || kind == LOCK_UN ? F_SETLK : F_SETLKW;
    if (::fcntl(fd, command, &whole) == 0)
        return 0;
    // fcntl may report a conflicting lock as EACCES, but flock reports EWOULDBLOCK, so EACCES is
    // turned into that.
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

void scriptFlockActs(std::vector<SFlockAct> acts)
{
    std::lock_guard<std::mutex> lock(g_actMutex);
    g_acts.assign(std::make_move_iterator(acts.begin()), std::make_move_iterator(acts.end()));
    g_scriptedIn = ::getpid();
}

std::size_t flockActsLeft()
{
    std::lock_guard<std::mutex> lock(g_actMutex);
    return g_acts.size();
}

} // namespace qvtest

namespace {

int answer(int fd, int operation)
{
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

} // namespace

extern "C" int flock(int fd, int operation)
{
    int const result = answer(fd, operation);
    // The act runs after the real answer, and errno is restored around it, so the caller sees the
    // answer as if nothing had come between.
    std::function<void()> const act = nextActAfter(operation);
    if (act) {
        int const err = errno;
        act();
        errno = err;
    }
    return result;
}
