/*
 * Compares the device and inode of a file, taken from an open descriptor or passed in, with
 * whatever entry now stands at a name in a folder, without following a link there.
 */
#include "thisapp/FileIdentity.h"

#include "thisapp/JobCodes.h"

#include <cerrno>
#include <fcntl.h>

namespace thisapp::internal {

nimbral::gen::Result stillAtItsName(int folder, std::string const& name, SFileId id)
{
    struct stat now
    {
    };
    // A name that is gone counts as a changed output, the same as another file at it; any other
    // failed look returns its errno.
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? codes::OutputChanged : nimbral::gen::errnoResult(errno);
    return SFileId::fromStat(now) == id ? nimbral::gen::Result{} : codes::OutputChanged;
}

bool identityOfFile(int fd, SFileId& id)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return false;
    id = SFileId::fromStat(info);
    return true;
}

bool isAtName(int fd, int folder, std::string const& name)
{
    struct stat info
    {
    };
    return ::fstat(fd, &info) == 0 && stillAtItsName(folder, name, SFileId::fromStat(info)).isOk();
}

} // namespace thisapp::internal
