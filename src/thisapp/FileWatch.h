#pragma once

#include "io/UniqueFd.h"

#include <memory>

namespace thisapp {

// Watches one open file for what other programs do to it: a write (through write or a mapping, once closed), a
// truncation, a change of its times, mode, owner, attributes or links, a move or its deletion. It is made through the
// descriptor the file is open by, so it watches that very file whatever its name leads to. Only what changes the file
// is watched: reading it (the job's own reads, opens and closes) tells nothing. Its events wait in the kernel until
// they are asked for, so the watch costs nothing while the file is read.
class CFileWatch
{
public:
    // A watch on the file open as fd, or null where none can be had (no inotify, its limits reached, no /proc).
    static std::shared_ptr<CFileWatch> onOpenFile(int fd);

    // Whether anything was done to the file since the watch was made. An event the kernel dropped (its queue full)
    // or a watch that could not be read counts as a change: nothing vouches for the file then.
    bool sawChange();

    CFileWatch(CFileWatch const&) = delete;
    CFileWatch& operator=(CFileWatch const&) = delete;

private:
    explicit CFileWatch(nimbral::io::CUniqueFd events);

    // The inotify instance, non-blocking: asked only when a change matters.
    nimbral::io::CUniqueFd m_events;
    bool m_changed = false;
};

} // namespace thisapp
