#include "thisapp/OutputWritten.h"

#include "io/UniqueFd.h"
#include "thisapp/ContentsDigest.h"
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
    left.watch = m_nameUnwatched ? nullptr : m_watch;
    m_left = std::move(left);
}

void COutputLeft::keptUntilClose(int folder, std::string name, std::uint64_t names, CRunningDigest const* written)
{
    m_named.reset(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    m_nameUnwatched = !m_named || !m_watch || !m_watch->alsoOn(m_named.get());
    if (written != nullptr)
        m_written = SWrittenContents{written->digest(), written->size()};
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
    settleLook(at);
    if (m_left && !holdsWhatWasWritten())
        m_left.reset();
    m_named.reset();
}

void COutputLeft::settleLook(SOutputPlace const& at)
{
    SOutputLook now;
    for (int tries = 0;; ++tries) {
        nimbral::io::CUniqueFd const entry(::openat(at.folder, at.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry || !regularFileOf(entry.get(), now))
            return;
        if (now.state.links <= at.names || tries >= kSettleTries)
            break;
        ::usleep(kSettlePause);
    }
    if (m_left && onlyHiddenNameGone(*m_left, now, at.names))
        m_left->state = now.state;
}

// Whether the file watched through the output's name holds what the job wrote, read afresh through a new open of it
// (a file system may answer from what it kept of another open). Where anything stands in the way, nothing vouches.
bool COutputLeft::holdsWhatWasWritten() const
{
    struct stat info
    {
    };
    if (!m_named || !m_written || statFresh(m_named.get(), std::string(), 0, info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size != m_written->size)
        return false;
    // A regular file: the open waits for no reader, as a pipe's would.
    nimbral::io::CUniqueFd const reading(::open(descriptorPath(m_named.get()).c_str(), O_RDONLY | O_CLOEXEC));
    std::string digest;
    if (!reading || contentsDigest(reading.get(), m_written->size, {}, digest) != 0 || digest != m_written->digest)
        return false;
    // Nothing added beyond what was read meanwhile.
    return statFresh(reading.get(), std::string(), 0, info) == 0 && info.st_size == m_written->size;
}

} // namespace thisapp::internal
