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
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? codes::OutputChanged : nimbral::gen::errnoResult(errno);
    return SFileId::fromStat(now) == id ? nimbral::gen::Result{} : codes::OutputChanged;
}

} // namespace thisapp::internal
