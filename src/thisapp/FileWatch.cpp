#include "thisapp/FileWatch.h"

#include "thisapp/FileSystemLinux.h"

#include <cerrno>
#include <cstdint>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace thisapp {

namespace {

// What changes the file. IN_CLOSE_WRITE catches a write through a mapping, which tells nothing else. The kernel adds
// IN_IGNORED, IN_UNMOUNT and IN_Q_OVERFLOW by itself; every one of those counts too.
constexpr std::uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;

} // namespace

CFileWatch::CFileWatch(nimbral::io::CUniqueFd events)
    : m_events(std::move(events))
{ }

std::shared_ptr<CFileWatch> CFileWatch::onOpenFile(int fd)
{
    nimbral::io::CUniqueFd events(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!events)
        return nullptr;
    // The descriptor's entry under /proc leads to the file open there, not to whatever its name holds now.
    if (::inotify_add_watch(events.get(), internal::descriptorPath(fd).c_str(), kChanges) < 0)
        return nullptr;
    return std::shared_ptr<CFileWatch>(new CFileWatch(std::move(events)));
}

bool CFileWatch::sawChange()
{
    // Only change events were asked for: any event at all is one.
    alignas(inotify_event) char buffer[4096];
    while (!m_changed) {
        ssize_t const got = ::read(m_events.get(), buffer, sizeof buffer);
        if (got > 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
            m_changed = true;
        else if (got == 0 || errno == EAGAIN)
            break;
    }
    return m_changed;
}

} // namespace thisapp
