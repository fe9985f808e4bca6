#include "thisapp/OutputWritten.h"

#include "io/UniqueFd.h"
#include "thisapp/ContentsMarks.h"
#include "thisapp/FileSystemLinux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

void COutputLeft::keptUntilClose(int folder, std::string name, std::uint64_t names)
{
    m_hidden = SOutputPlace{folder, std::move(name), names};
}

namespace {

// How long the settling look waits, at most, for the file system to take away the name it kept hidden: it does so
// once it has heard the close, which the kernel may tell it after the close has returned.
constexpr int kSettleTries = 1000;
constexpr useconds_t kSettlePause = 1000;

// Whether now is the file recorded as left, with nothing moved but its link count, down to no more than names, and
// its change time: what taking away a name the file system kept hidden moves, and nothing else.
bool onlyHiddenNameGone(SOutputLook const& left, SOutputLook const& now, std::uint64_t names)
{
    SOutputLook same = now;
    same.state.links = left.state.links;
    same.state.changedSeconds = left.state.changedSeconds;
    same.state.changedNanoseconds = left.state.changedNanoseconds;
    return same == left && now.state.links <= names;
}

} // namespace

void COutputLeft::settle()
{
    SOutputPlace const at = *std::exchange(m_hidden, std::nullopt);
    SOutputLook now;
    for (int tries = 0;; ++tries) {
        nimbral::io::CUniqueFd const entry(::openat(at.folder, at.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry || !regularFileOf(entry.get(), now))
            return;
        if (now.state.links <= at.names || tries >= kSettleTries)
            break;
        ::usleep(kSettlePause);
    }
    if (onlyHiddenNameGone(*m_left, now, at.names))
        m_left->state = now.state;
}

} // namespace thisapp::internal
