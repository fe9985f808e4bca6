#include "thisapp/InodeFlagsLinux.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace thisapp::internal {

bool refusesRewrite(int folder, std::string const& name)
{
    // statx reads the flags without opening the file, so a FIFO or a file without read permission is examined too.
    struct statx info
    {
    };
    if (::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, 0, &info) != 0)
        return false;
    return (info.stx_attributes & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) != 0;
}

} // namespace thisapp::internal
