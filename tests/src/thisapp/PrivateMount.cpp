#include "PrivateMount.h"

#include "ForkedChild.h"

#include "io/UniqueFd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
// root, so it may mount there), with the file system at folder. Empty, or the step the system refused and why.
std::string enterPrivateMount(std::string const& folder, char const* type, unsigned long flags, char const* data)
{
    uid_t const uid = ::geteuid();
    gid_t const gid = ::getegid();
    if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWNS | CLONE_NEWUSER) != 0)
        return std::string("unshare: ") + std::strerror(errno);
    if (uid != 0
        && !(writeFile("/proc/self/setgroups", "deny")
            && writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
            && writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")))
        return std::string("user namespace: ") + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("private mounts: ") + std::strerror(errno);
    // Opened only now, in the new namespace: a descriptor from before leads to the mounts of the old one, where
    // nothing may be mounted from here.
    nimbral::io::CUniqueFd const at = openFolderByComponents(folder);
    if (!at)
        return std::string("open ") + folder + ": " + std::strerror(errno);
    if (::mount("none", ("/proc/self/fd/" + std::to_string(at.get())).c_str(), type, flags, data) != 0)
        return std::string("mount -t ") + type + ": " + std::strerror(errno);
    return {};
}

} // namespace

nimbral::io::CUniqueFd openFolderByComponents(std::string const& path)
{
    nimbral::io::CUniqueFd folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t start = 1; folder && start < path.size();) {
        std::size_t const slash = std::min(path.find('/', start), path.size());
        std::string const name = path.substr(start, slash - start);
        start = slash + 1;
        if (!name.empty())
            folder = nimbral::io::CUniqueFd(::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return folder;
}

std::string inPrivateMount(std::string const& folder, char const* type, unsigned long flags, char const* data,
    std::function<std::string()> const& fn, std::string* refused)
{
    // The child's first byte says whether it mounted ('=') or what was refused ('!').
    qvtest::SChildAnswer const answer = qvtest::runInChild([&]() -> std::string {
        std::string const refusal = enterPrivateMount(folder, type, flags, data);
        return refusal.empty() ? "=" + fn() : "!" + refusal;
    });
    if (!answer.finished)
        ADD_FAILURE() << "the child with a private " << type << " at " << folder << " did not end within its deadline";
    if (answer.text.empty())
        return {};
    if (answer.text[0] == '!') {
        if (refused != nullptr)
            *refused = answer.text.substr(1);
        return {};
    }
    return answer.text.substr(1);
}

std::string inPrivateTmpfs(
    std::string const& folder, unsigned long flags, char const* data, std::function<std::string()> const& fn)
{
    return inPrivateMount(folder, "tmpfs", flags, data, fn);
}

} // namespace jobtest
