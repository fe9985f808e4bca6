#include "PrivateMount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace jobtest {

std::string inPrivateTmpfs(
    std::string const& folder, unsigned long flags, char const* data, std::function<std::string()> const& fn)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    pid_t const child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        uid_t const uid = ::geteuid();
        gid_t const gid = ::getegid();
        bool entered = ::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWNS | CLONE_NEWUSER) == 0;
        if (entered && uid != 0) {
            // Root inside the new user namespace, so it may mount there.
            auto writeFile = [](char const* name, std::string const& text) {
                int const fd = ::open(name, O_WRONLY);
                bool const ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
                if (fd >= 0)
                    ::close(fd);
                return ok;
            };
            entered = writeFile("/proc/self/setgroups", "deny")
                && writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
                && writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        }
        entered = entered && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            && ::mount("none", folder.c_str(), "tmpfs", flags, data) == 0;
        std::string const answer = entered ? fn() : std::string();
        ssize_t const written = ::write(pipeEnds[1], answer.data(), answer.size());
        ::_exit(written == ssize_t(answer.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string answer;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, std::size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return answer;
}

} // namespace jobtest
