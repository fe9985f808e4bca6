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

// The job's record of the output it leaves. The watch begins on the job's own descriptor before its last own changes
// to the file (while the file has no name yet, where it gets one): from then on whatever another program does to the
// file counts, and the job's own steps, each taken through ownStep, do not. The record is taken from the same
// descriptor once the last of them is done.
class COutputLeft
{
public:
    // Begins the watch on the file open as fd.
    void watch(int fd) { m_watch = CFileWatch::onOpenFile(fd); }

    // Takes one of the job's own changes to the watched file (change: what it does to it); step's result.
    template <class Step>
    decltype(auto) ownStep(EOwnChange change, Step&& step)
    {
        COwnChange const own(m_watch.get(), change);
        return std::forward<Step>(step)();
    }

    // Records the file open as fd as the job leaves it: where it is a regular file, its state and mark, with the watch.
    void record(int fd);

    // The record, or nothing where none was taken.
    std::optional<SOutputWritten> const& left() const { return m_left; }

private:
    std::shared_ptr<CFileWatch> m_watch;
    std::optional<SOutputWritten> m_left;
};

} // namespace thisapp::internal
