/*
 * Maps what stat reports of a path to an ls-style type letter, giving '-' for regular files,
 * unmatched types and failures alike.
 */
#include "thisapp/FileTypeLinux.h"

#include <sys/stat.h>

namespace thisapp::internal {

char fileTypeLetter(char const* path)
{
    struct stat info
    {
    };
    // A null path counts as one that cannot be examined.
    if (path == nullptr || ::stat(path, &info) != 0)
        return '-';
    if (S_ISDIR(info.st_mode))
        return 'd';
    if (S_ISFIFO(info.st_mode))
        return 'p';
    if (S_ISCHR(info.st_mode))
        return 'c';
    if (S_ISBLK(info.st_mode))
        return 'b';
    if (S_ISSOCK(info.st_mode))
        return 's';
    return '-';
}

} // namespace thisapp::internal
