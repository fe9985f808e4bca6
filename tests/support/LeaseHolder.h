#pragma once

// Another program that holds a lease on a file (Samba's oplocks, some backup tools), as a forked child: it lets go
// when the kernel tells it that a program wants the file, or never does.

#include "ForkedChild.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <unistd.h>

namespace qvtest {

// How long a lease holder takes to let go once asked; never: it holds on until killChild ends it.
constexpr int kNeverLetsGo = -1;

// Takes a lease of leaseType (F_RDLCK: broken by an open for writing; F_WRLCK: by any open) on path in a forked child
// (as the ordinary user where asOther) and holds it. A lease needs the file's owner (or root's CAP_LEASE); a write
// lease also needs the file open nowhere else. The lease's break signal (SIGIO) is blocked and taken with
// sigtimedwait, so it cannot end the holder; once it arrives the holder lets go after letGoMs and ends with 0, or holds
// on for ever (kNeverLetsGo). Given a told descriptor, it first also waits for a byte on it (a pipe the test writes
// to). It ends with 2 when nobody asked it to let go within 15 s, 4 when it was not told within 15 s.
// The holder's id once it holds the lease, or -1 where it could not take one (it has then ended).
inline pid_t startLeaseHolder(
    std::string const& path, int letGoMs, bool asOther, int told = -1, int leaseType = F_RDLCK)
{
    sigset_t breakSignal;
    sigemptyset(&breakSignal);
    sigaddset(&breakSignal, SIGIO);
    int fd = -1;
    return startHolder(
        [&] {
            if (::sigprocmask(SIG_BLOCK, &breakSignal, nullptr) != 0
                || (asOther && !becomeUser(kUnprivilegedUid, kUnprivilegedGid)))
                return false;
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            return fd >= 0 && ::fcntl(fd, F_SETLEASE, leaseType) == 0;
        },
        [&] {
            timespec limit{15, 0};
            if (::sigtimedwait(&breakSignal, nullptr, &limit) != SIGIO)
                return 2;
            if (letGoMs == kNeverLetsGo)
                for (;;)
                    ::pause();
            pollfd wait{told, POLLIN, 0};
            if (told >= 0 && ::poll(&wait, 1, 15000) != 1)
                return 4;
            ::usleep(static_cast<useconds_t>(letGoMs) * 1000);
            return ::fcntl(fd, F_SETLEASE, F_UNLCK) == 0 ? 0 : 3;
        });
}

} // namespace qvtest
