#pragma once

#include "thisapp/FileStamp.h"
#include "thisapp/FileWatch.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace thisapp {

// What a look at an output finds: which file, its state (FileStamp.h) and the contents mark a job left on it
// (ContentsMarks.h; empty where it carries none).
struct SOutputLook
{
    SFileState state;
    std::string contentsMark;
};

inline bool operator==(SOutputLook const& a, SOutputLook const& b)
{
    return a.state == b.state && a.contentsMark == b.contentsMark;
}

inline bool operator!=(SOutputLook const& a, SOutputLook const& b)
{
    return !(a == b);
}

// The output as a job left it once it was in place, taken from the job's own descriptor at its own last step: the
// look at it then, and a watch on it begun before the job's last own changes to it (its naming, its last marks),
// where one can be had. Anything done to it since (removed, replaced, written to, its attributes changed, marked by
// another job) shows in a look now or in the watch; the watch catches what leaves every time as it was. Copies share
// the watch.
struct SOutputWritten : SOutputLook
{
    std::shared_ptr<CFileWatch> watch;
};

} // namespace thisapp

namespace thisapp::internal {

// The state and contents mark of the regular file open as fd (which may be opened with O_PATH), asked of the file
// system afresh: the job records its output so, and the removal of its input looks at the output again the same way.
// False for anything else, or where it cannot be examined.
bool regularFileOf(int fd, SOutputLook& found);

// The job's record of the output it leaves, and the one owner of everything that goes with it: the watch, the job's
// own steps on the file, the record and the close. The watch begins on the job's own descriptor of the output before
// the job's last own changes to the file (while the file has no name yet, where it gets one): from then on whatever
// another program does to the file counts, and the job's own steps, each taken through ownStep, do not. The record is
// taken from the same descriptor once the last of them is done, and the close of that descriptor is the job's own last
// change to the file.
class COutputLeft
{
public:
    // Begins the watch on the file open as fd, the output the job leaves, which record and close speak of.
    void watch(int fd)
    {
        m_fd = fd;
        m_watch = CFileWatch::onOpenFile(fd);
    }

    // Takes one of the job's own changes to the watched file (change: what it does to it); step's result.
    template <class Step>
    decltype(auto) ownStep(EOwnChange change, Step&& step)
    {
        COwnChange const own(m_watch.get(), change);
        return std::forward<Step>(step)();
    }

    // Records the watched file as the job leaves it: where it is a regular file, its state and mark, with the watch.
    void record();

    // Closes the job's descriptor fd through close, which ends the job's hold on the file open there. Where that is
    // the watched file and its record was taken, the close is the job's own last change to it; any other descriptor
    // is closed as it is, so that another program's close of the output in the moment is never excused with it.
    template <class Close>
    void close(int fd, Close&& close)
    {
        bool const own = fd >= 0 && fd == m_fd && m_left;
        if (fd == m_fd)
            m_fd = -1;
        if (own)
            ownStep(EOwnChange::ClosingAfterWriting, std::forward<Close>(close));
        else
            std::forward<Close>(close)();
    }

    // The record, or nothing where none was taken.
    std::optional<SOutputWritten> const& left() const { return m_left; }

private:
    // The job's descriptor of the watched file, while it is open.
    int m_fd = -1;
    std::shared_ptr<CFileWatch> m_watch;
    std::optional<SOutputWritten> m_left;
};

} // namespace thisapp::internal
