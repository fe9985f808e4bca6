#pragma once

// Running part of a test in a forked child: as another user (CI runs as root, users do not, so a case that depends
// on who runs it runs both ways), or in namespaces of its own. The child answers with a text through a pipe; the
// parent waits at most a deadline, so a child that hangs fails its test instead of holding the whole run. Every child
// ends with the process that forked it (endWithParent), so that none outlives its test.

#include <cerrno>
#include <chrono>
#include <functional>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {

// "nobody" on Debian: a user that owns nothing of the test's files.
constexpr uid_t kUnprivilegedUid = 65534;
constexpr gid_t kUnprivilegedGid = 65534;
// A second ordinary user, for cases of two users sharing a folder.
constexpr uid_t kOtherUid = 65533;
constexpr gid_t kOtherGid = 65533;

// Makes this forked child end (SIGKILL) when parent, the process that forked it, ends: a helper left behind (a holder
// paused for good, a writer waiting on a FIFO) would hold the test run's output open, and the run would wait for it
// until its time limit. Where parent has already ended, the child ends at once. Call it first thing in the child, from
// a fork made on the thread that outlives the child (the signal follows the forking thread), and again after a change
// of user, which clears it (becomeUser does).
inline void endWithParent(pid_t parent)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        ::_exit(125);
}

// What a child said, or why it said nothing.
struct SChildAnswer
{
    bool finished = false; // false: it did not end before the deadline and was killed
    int status = 0; // waitpid's status when it finished
    std::string text; // all it wrote before it ended
};

// Runs fn in a forked child and returns what it wrote to the pipe (fn's text). The child ends with _exit, so no test
// framework code of the parent runs twice. A child still running at the deadline is killed.
inline SChildAnswer runInChild(
    std::function<std::string()> const& fn, std::chrono::milliseconds deadline = std::chrono::minutes(1))
{
    SChildAnswer answer;
    int ends[2];
    if (::pipe(ends) != 0) {
        answer.text = "no pipe";
        return answer;
    }
    pid_t const parent = ::getpid();
    pid_t const child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        answer.text = "no fork";
        return answer;
    }
    if (child == 0) {
        endWithParent(parent);
        ::close(ends[0]);
        std::string const text = fn();
        ssize_t const written = ::write(ends[1], text.data(), text.size());
        ::_exit(written == ssize_t(text.size()) ? 0 : 1);
    }
    ::close(ends[1]);
    auto const end = std::chrono::steady_clock::now() + deadline;
    bool timedOut = false;
    for (;;) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{ends[0], POLLIN, 0};
        int const ready = ::poll(&p, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[512];
        ssize_t const n = ::read(ends[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        answer.text.append(buffer, std::size_t(n));
    }
    ::close(ends[0]);
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    answer.finished = !timedOut;
    answer.status = status;
    return answer;
}

// Starts fn in a forked child that ends with _exit(fn's value), for a test that acts on the child while it runs
// (waits for its reports, kills it). The child's id, or -1 when there is no fork.
inline pid_t startChild(std::function<int()> const& fn)
{
    pid_t const parent = ::getpid();
    pid_t const child = ::fork();
    if (child == 0) {
        endWithParent(parent);
        ::_exit(fn());
    }
    return child;
}

// Kills a child of startChild and waits for its end, so that none outlives its test.
inline void killChild(pid_t child)
{
    ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
}

// Starts a forked child that runs take and, where take says it holds what it took (a lock, a claim), keeps holding it
// until killChild ends it, or, given afterwards, runs that and ends with its value. The child's id once it holds, or
// -1 where it could not take it (it has then ended).
inline pid_t startHolder(std::function<bool()> const& take, std::function<int()> const& afterwards = {})
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    pid_t const holder = startChild([&] {
        char const said = take() ? 'y' : 'n';
        if (::write(ready[1], &said, 1) != 1 || said != 'y')
            return 1;
        if (afterwards)
            return afterwards();
        for (;;)
            ::pause();
    });
    ::close(ready[1]);
    char said = 0;
    bool const holds = holder > 0 && ::read(ready[0], &said, 1) == 1 && said == 'y';
    ::close(ready[0]);
    if (!holds && holder > 0)
        killChild(holder);
    return holds ? holder : -1;
}

// Waits at most deadline for a child of startChild to end: true with its waitpid status, or false once it was
// killed for its delay.
inline bool awaitChild(pid_t child, std::chrono::milliseconds deadline, int& status)
{
    auto const end = std::chrono::steady_clock::now() + deadline;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            killChild(child);
            return false;
        }
        ::usleep(10000);
    }
    return true;
}

// True when this process may run a child as another user: the superuser can, anyone else cannot.
inline bool canSwitchUser()
{
    return ::geteuid() == 0;
}

// Drops every group and makes this process uid/gid for good; false where the system refuses (anyone but the
// superuser). For a forked child only: one that was to end with its parent still does.
inline bool becomeUser(uid_t uid, gid_t gid)
{
    int endsWithParent = 0;
    pid_t const parent = ::getppid();
    (void)::prctl(PR_GET_PDEATHSIG, &endsWithParent);
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
        return false;
    if (endsWithParent != 0)
        endWithParent(parent);
    return true;
}

// Runs fn in a forked child that has dropped every group and become uid/gid for good. Call only where
// canSwitchUser(). Gives fn's text, or why the child could not become that user.
inline SChildAnswer runAsUser(uid_t uid, gid_t gid, std::function<std::string()> const& fn,
    std::chrono::milliseconds deadline = std::chrono::minutes(1))
{
    return runInChild(
        [&]() -> std::string {
            if (!becomeUser(uid, gid))
                return "could not become uid " + std::to_string(uid);
            return fn();
        },
        deadline);
}

} // namespace qvtest
