#include "PrivateMount.h"

#include "ForkedChild.h"

#include "io/UniqueFd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace jobtest {

namespace {

bool writeFile(char const* name, std::string const& text)
{
    int const fd = ::open(name, O_WRONLY);
    bool const ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Runs in the child: a mount namespace of its own (and, for a user other than root, a user namespace in which it is
// root, so it may mount there), with the tmpfs at folder.
bool enterPrivateTmpfs(std::string const& folder, unsigned long flags, char const* data)
{
    uid_t const uid = ::geteuid();
    gid_t const gid = ::getegid();
    if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWNS | CLONE_NEWUSER) != 0)
        return false;
    if (uid != 0
        && !(writeFile("/proc/self/setgroups", "deny")
            && writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
            && writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")))
        return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    // Opened only now, in the new namespace: a descriptor from before leads to the mounts of the old one, where
    // nothing may be mounted from here.
    nimbral::io::CUniqueFd const at(openFolderByComponents(folder));
    return at && ::mount("none", ("/proc/self/fd/" + std::to_string(at.get())).c_str(), "tmpfs", flags, data) == 0;
}

} // namespace

int openFolderByComponents(std::string const& path)
{
    int folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t start = 1; folder >= 0 && start < path.size();) {
        std::size_t const slash = std::min(path.find('/', start), path.size());
        std::string const name = path.substr(start, slash - start);
        start = slash + 1;
        if (name.empty())
            continue;
        int const below = ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = below;
    }
    return folder;
}

std::string inPrivateTmpfs(
    std::string const& folder, unsigned long flags, char const* data, std::function<std::string()> const& fn)
{
    qvtest::SChildAnswer const answer = qvtest::runInChild(
        [&]() -> std::string { return enterPrivateTmpfs(folder, flags, data) ? fn() : std::string(); });
    if (!answer.finished)
        ADD_FAILURE() << "the child with a private tmpfs at " << folder << " did not end within its deadline";
    return answer.text;
}

} // namespace jobtest
