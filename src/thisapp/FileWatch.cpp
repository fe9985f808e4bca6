#include "thisapp/FileWatch.h"

#include "thisapp/FileSystemLinux.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace thisapp {

namespace {

// What changes the file. IN_CLOSE_WRITE catches a write through a mapping, which tells nothing else. The kernel adds
// IN_IGNORED, IN_UNMOUNT and IN_Q_OVERFLOW by itself; every one of those counts too.
constexpr std::uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;

// The events each own step causes: a link adds a name (IN_ATTRIB), a rename moves the file (IN_MOVE_SELF).
std::uint32_t eventsOf(EOwnChange change)
{
    switch (change) {
    case EOwnChange::Naming:
        return IN_ATTRIB | IN_MOVE_SELF;
    case EOwnChange::Cutting:
        return IN_MODIFY;
    case EOwnChange::Attributes:
        return IN_ATTRIB;
    case EOwnChange::ClosingAfterWriting:
        return IN_CLOSE_WRITE;
    }
    return 0;
}

EFileChange kindOf(std::uint32_t mask)
{
    if ((mask & ~IN_ATTRIB) == 0)
        return EFileChange::Attributes;
    // A close after writing alone tells that the file was open for writing, not that anything was written.
    return (mask & ~IN_CLOSE_WRITE) == 0 ? EFileChange::OpenedForWriting : EFileChange::Contents;
}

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

bool CFileWatch::alsoOn(int fd)
{
    return ::inotify_add_watch(m_events.get(), internal::descriptorPath(fd).c_str(), kChanges) >= 0;
}

EFileChange CFileWatch::change()
{
    readEvents(0);
    return m_change;
}

void CFileWatch::readEvents(std::uint32_t own)
{
    // Only change events were asked for: any event at all is one, but for what the watcher's own step causes.
    alignas(inotify_event) char buffer[4096];
    while (m_change != EFileChange::Contents) {
        ssize_t const got = ::read(m_events.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno == EAGAIN)
            break;
        if (got <= 0) {
            m_change = EFileChange::Contents;
            break;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            if ((event.mask & ~own) != 0)
                m_change = m_change | kindOf(event.mask);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
}

COwnChange::COwnChange(CFileWatch* watch, EOwnChange change)
    : m_watch(watch)
    , m_change(change)
{
    if (m_watch != nullptr)
        m_watch->readEvents(0);
}

COwnChange::~COwnChange()
{
    if (m_watch != nullptr)
        m_watch->readEvents(eventsOf(m_change));
}

} // namespace thisapp
