#pragma once

#include "io/UniqueFd.h"
#include "thisapp/FileStamp.h"

#include <memory>

namespace thisapp {

// What the watching program itself is about to do to the watched file, as one step: give it a name (a link or a
// rename), cut it, change its mode or marks, or close its descriptor after writing.
enum class EOwnChange
{
    Naming,
    Cutting,
    Attributes,
    ClosingAfterWriting,
};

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

    // Watches the file open as fd too, as one with the first: the same file reached through another of its names,
    // where the file system gives each name a node of its own (libfuse does), so that what is done to the file
    // through that name is heard as well. fd may be opened with O_PATH. False where no watch can be had there.
    bool alsoOn(int fd);

    // What was done to the file since the watch was made, with what the kernel holds read now: Attributes where every
    // event was one of its attributes (mode, owner, links, times, extended attributes), OpenedForWriting where a close
    // after writing was all the rest (a write through a mapping shows only so), else Contents. An event the kernel
    // dropped (its queue full) or a watch that could not be read counts as Contents: nothing vouches for the file
    // then. What was read stays counted, so every answer holds all that the ones before it held.
    EFileChange change();

    CFileWatch(CFileWatch const&) = delete;
    CFileWatch& operator=(CFileWatch const&) = delete;

private:
    friend class COwnChange;
    explicit CFileWatch(nimbral::io::CUniqueFd events);

    // Reads what the kernel holds; an event that own may have caused is taken for the watcher's own.
    void readEvents(std::uint32_t own);

    // The inotify instance, non-blocking: asked only when a change matters.
    nimbral::io::CUniqueFd m_events;
    EFileChange m_change = EFileChange::None;
};

// One of the watching program's own changes to the watched file, taken while this lives, so that it does not count as
// another program's: what the watch heard before it counts, and what it hears by its end counts where the change
// itself could not have caused it. The kernel folds an event into an identical one just before it, so a change of
// the same kind by another program in the moment between the step and the end of this is taken for the step's own:
// each step is kept to one system call's change for that reason (a flush, which tells nothing, may follow it).
class COwnChange
{
public:
    // watch: null where there is none (nothing is done then).
    COwnChange(CFileWatch* watch, EOwnChange change);
    ~COwnChange();
    COwnChange(COwnChange const&) = delete;
    COwnChange& operator=(COwnChange const&) = delete;

private:
    CFileWatch* const m_watch;
    EOwnChange const m_change;
};

} // namespace thisapp
