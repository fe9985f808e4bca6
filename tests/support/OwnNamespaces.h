#pragma once

// Namespaces of a forked child's own, for a case that mounts a file system (a tmpfs, a FUSE mount) or plays a sandbox:
// whatever the child mounts there is seen by nobody else and goes with the child.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/types.h>
#include <unistd.h>

namespace qvtest {

// Writes text to a file of the kernel's (/proc/self/uid_map ...); false where it refuses.
inline bool writeKernelFile(char const* name, std::string const& text)
{
    int const fd = ::open(name, O_WRONLY | O_CLOEXEC);
    bool const written = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0)
        ::close(fd);
    return written;
}

// Right after an unshare of the user namespace: makes this process root there, mapped to uid and gid (its user and
// group before the unshare) and to nothing else. False where the kernel refuses.
inline bool becomeRootOfOwnUserNamespace(uid_t uid, gid_t gid)
{
    return writeKernelFile("/proc/self/setgroups", "deny")
        && writeKernelFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
        && writeKernelFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// Gives this process a mount namespace of its own (and, for a user other than root, a user namespace in which it is
// root, so that it may mount there) whose mounts are private: none reaches the system's. For a forked child only.
// Empty, or the step the system refused and why.
inline std::string enterOwnMounts()
{
    uid_t const uid = ::geteuid();
    gid_t const gid = ::getegid();
    if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWNS | CLONE_NEWUSER) != 0)
        return std::string("unshare: ") + std::strerror(errno);
    if (uid != 0 && !becomeRootOfOwnUserNamespace(uid, gid))
        return std::string("user namespace: ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("private mounts: ") + std::strerror(errno);
    return {};
}

} // namespace qvtest
