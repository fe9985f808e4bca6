#include "thisapp/InPlaceNeed.h"

#include "thisapp/FileSystemLinux.h"

#include <algorithm>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace thisapp::internal {

namespace {

// The superuser may give a file any owner and set any attribute; anyone else only their own user and one of their
// groups.
bool mayGiveOwner(struct stat const& info)
{
    if (::geteuid() == 0)
        return true;
    if (info.st_uid != ::geteuid())
        return false;
    if (info.st_gid == ::getegid())
        return true;
    int const count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
    int const got = count > 0 ? ::getgroups(count, groups.data()) : 0;
    return std::find(groups.begin(), groups.begin() + std::max(got, 0), info.st_gid) != groups.end();
}

// Capabilities are not in question: they are never carried to new contents (see copyExtendedAttributes).
bool maySetAttribute(std::string const& name)
{
    bool const privileged = name.rfind("trusted.", 0) == 0;
    return !privileged || ::geteuid() == 0;
}

} // namespace

bool needsInPlace(int existing, struct stat const& info)
{
    // The link count as the file system has it now, not as it was when the file was found: a FUSE file system may
    // still give the count from before a link made since. Where it cannot be asked, the file keeps its inode.
    struct stat now
    {
    };
    if (statFresh(existing, std::string(), 0, now) != 0 || now.st_nlink != 1 || !mayGiveOwner(info))
        return true;
    std::vector<std::pair<std::string, std::string>> attributes;
    if (readExtendedAttributes(existing, attributes) != 0)
        return true;
    return !std::all_of(
        attributes.begin(), attributes.end(), [](auto const& attribute) { return maySetAttribute(attribute.first); });
}

} // namespace thisapp::internal
