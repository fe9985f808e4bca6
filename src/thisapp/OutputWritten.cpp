#include "thisapp/OutputWritten.h"

#include "io/UniqueFd.h"
#include "thisapp/ContentsMarks.h"
#include "thisapp/FileSystemLinux.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace thisapp::internal {

bool regularFileAt(int folder, std::string const& name, SOutputWritten& found)
{
    // Opened once, so the state and the mark are of one file.
    nimbral::io::CUniqueFd const entry(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info
    {
    };
    if (!entry || statFresh(entry.get(), std::string(), 0, info) != 0 || !S_ISREG(info.st_mode))
        return false;
    found.state = SFileState::of(info);
    found.contentsMark.clear();
    (void)readMark(entry.get(), kContentsMark, found.contentsMark);
    return true;
}

} // namespace thisapp::internal
