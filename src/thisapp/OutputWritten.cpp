#include "thisapp/OutputWritten.h"

#include "thisapp/ContentsMarks.h"
#include "thisapp/FileSystemLinux.h"

#include <sys/stat.h>

namespace thisapp::internal {

bool regularFileOf(int fd, SOutputLook& found)
{
    struct stat info
    {
    };
    if (statFresh(fd, std::string(), 0, info) != 0 || !S_ISREG(info.st_mode))
        return false;
    found.state = SFileState::of(info);
    found.contentsMark.clear();
    (void)readMark(fd, kContentsMark, found.contentsMark);
    return true;
}

void COutputLeft::record()
{
    SOutputWritten left;
    if (m_fd < 0 || !regularFileOf(m_fd, left))
        return;
    left.watch = m_watch;
    m_left = std::move(left);
}

} // namespace thisapp::internal
