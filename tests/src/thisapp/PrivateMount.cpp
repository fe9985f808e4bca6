#include "PrivateMount.h"

#include "ForkedChild.h"
#include "OwnNamespaces.h"

#include "io/UniqueFd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace jobtest {

namespace {

// Runs in the child: mounts of its own (qvtest::enterOwnMounts), with the file system at folder. Empty, or the step the
// system refused and why.
std::string enterPrivateMount(std::string const& folder, char const* type, unsigned long flags, char const* data)
{
    std::string const refusal = qvtest::enterOwnMounts();
    if (!refusal.empty())
        return refusal;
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
