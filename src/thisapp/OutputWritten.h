#pragma once

#include "io/UniqueFd.h"
#include "thisapp/FileStamp.h"
#include "thisapp/FileWatch.h"

#include <cstdint>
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

class CRunningDigest;

// Where the job's output stands: its folder (a descriptor the job holds) and its name there, and how many names the
// file has of its own.
struct SOutputPlace
{
    int folder = -1;
    std::string name;
    std::uint64_t names = 0;
};

// What a job wrote into a file, to tell it by: the digest of its bytes (ContentsDigest.h) and how many there are.
struct SWrittenContents
{
    std::string digest;
    off_t size = 0;
};

// The state and contents mark of the regular file open as fd (which may be opened with O_PATH), asked of the file
// system afresh: the job records its output so, and the removal of its input looks at the output again the same way.
// False for anything else, or where it cannot be examined.
bool regularFileOf(int fd, SOutputLook& found);

// The job's record of the output it leaves, and the one owner of everything that goes with it: the watch, the job's
// own steps on the file, the record and the close. The watch begins on the job's own descriptor of the output before
// the job's last own changes to the file (while the file has no name yet, where it gets one): from then on whatever
// another program does to the file counts, and the job's own steps, each taken through ownStep, do not. The record is
// taken from the same descriptor once the last of them is done, and the close of that descriptor is the job's own last
// change to the file; where that close still changes the file (a name the file system kept hidden until then:
// keptUntilClose), the record is taken again once the close is done.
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

    // The job's own naming of the watched file ended with the unlink of a name of it while the job held it open (a
    // rename made of a link and an unlink), the output's name being name in folder (a descriptor the caller keeps open
    // past the close); written: the digest of all the job wrote into the file (null where none was taken).
    // - A file system may give the new name a node of its own (libfuse does), which the watch on the job's own
    //   descriptor does not hear: the file is watched through that name too from now on. Where it cannot be, the
    //   record carries no watch, and nothing vouches for the file.
    // - Such a file system may keep the unlinked name, hidden, until the file's last close and take it away only then
    //   (libfuse's ".fuse_hidden*", NFS's ".nfs*"), which moves the file's change time and link count after the
    //   record. The job's close then settles the record: once the close is done, the output at its name is looked at
    //   afresh until it shows no more links than names, the file's own names before that rename, for a while at most;
    //   where it is still the file recorded, with nothing but its link count (no more than names) and its change time
    //   moved, that look is the record. Anything else another program did leaves the record as it was, to tell against
    //   what stands there later.
    // - What another program did to the file through its name before that watch began, a write in the second of the
    //   job's last one on a file system whose times count whole seconds included, shows in no time: once settled, the
    //   file is read back through its name and must hold what the job wrote (written), or no record is left.
    void keptUntilClose(int folder, std::string name, std::uint64_t names, CRunningDigest const* written);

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
        if (own && m_hidden)
            settle();
    }

    // The record, or nothing where none was taken.
    std::optional<SOutputWritten> const& left() const { return m_left; }

private:
    // Takes the record again once the job's close has taken away the name kept hidden, then reads the file back
    // through its name (keptUntilClose).
    void settle();
    void settleLook(SOutputPlace const& at);
    bool holdsWhatWasWritten() const;

    // The job's descriptor of the watched file, while it is open.
    int m_fd = -1;
    // Where a name of the file was kept hidden until the close (keptUntilClose): the output's folder and name, and the
    // file's own names.
    std::optional<SOutputPlace> m_hidden;
    // The output opened through its name (O_PATH) where its naming left a hidden name: watched too, and read back.
    nimbral::io::CUniqueFd m_named;
    // The file could not be watched through its name: the record carries no watch.
    bool m_nameUnwatched = false;
    // What the job wrote into the file, where the read-back needs it.
    std::optional<SWrittenContents> m_written;
    std::shared_ptr<CFileWatch> m_watch;
    std::optional<SOutputWritten> m_left;
};

} // namespace thisapp::internal
