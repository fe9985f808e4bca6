// The order a write in place sets its marks and flushes its files in, seen at every write and flush (FlushRecorder.h):
// a crash between any two of them must leave the old contents complete in the file or in the backup copy, with marks
// that say which. Only the order shows that; the end state of a write that is not killed does not.
#include "FlushRecorder.h"
#include "TempDir.h"

#include "io/UniqueFd.h"
#include "thisapp/ContentsMarks.h"
#include "thisapp/InPlaceWrite.h"
#include "thisapp/JobCodes.h"
#include "thisapp/OutputHooks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace {

using qvtest::SFileEvent;
using thisapp::internal::EInPlaceStep;

EInPlaceStep g_faultAt = EInPlaceStep::Start;

int faultAt(EInPlaceStep step)
{
    return step == g_faultAt ? EIO : 0;
}

std::string bytesOf(std::size_t count, char seed)
{
    std::string bytes(count, '\0');
    for (std::size_t at = 0; at < count; ++at)
        bytes[at] = static_cast<char>(seed + at * 31 + at / 4096);
    return bytes;
}

std::string contentsMarkOf(std::string const& file)
{
    std::string value(4096, '\0');
    ssize_t const got = ::getxattr(file.c_str(), thisapp::internal::kContentsMark, value.data(), value.size());
    value.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return value;
}

std::string stateOf(std::string const& mark)
{
    return mark.empty() ? "no mark" : mark.substr(0, mark.find(' '));
}

// The events in short, for a failure's message.
std::string shown(std::vector<SFileEvent> const& events)
{
    std::string text;
    for (SFileEvent const& event : events) {
        if (event.kind == SFileEvent::EKind::MarkChange) {
            text += "mark output [" + stateOf(event.contentsMark) + "]\n";
            continue;
        }
        text += event.kind == SFileEvent::EKind::Write ? "write " : "flush ";
        if (event.folder) {
            text += "folder\n";
            continue;
        }
        text += event.output ? "output" : "copy";
        if (event.kind == SFileEvent::EKind::Flush)
            text += " [" + stateOf(event.contentsMark) + (event.output || event.hasOrigin ? "" : ", no origin") + "]";
        text += "\n";
    }
    return text;
}

// The first rule the events break, empty where they keep them all:
// - the output is written only once a flush has put its "rewriting" mark on the disk, and no flush since has put
//   another there, nor can a mark set since be there: the system may write a change back before the flush that makes
//   sure of it, or never (a crash then leaves a file whose mark says it is whole, or says nothing, over half-written
//   bytes);
// - whatever is written to the output is flushed under "rewriting": new contents before "whole" is set, old contents
//   put back before the earlier mark is;
// - the backup copy carries its origin from its first flush on (the copy on the disk without it is told by no look);
// - the output is written only once all that was written to the backup copy is flushed, and after that the folder,
//   which puts the copy's name on the disk (a crash during the overwrite would leave the old contents in no file, or
//   in a file under no name).
// A flush the recorder failed puts nothing on the disk.
std::string brokenRule(std::vector<SFileEvent> const& events)
{
    bool rewritingOnDisk = false;
    // The states of the marks set since the output's last flush, any of which the disk may hold.
    std::set<std::string> unflushedMarks;
    bool unflushed = false;
    bool copyFlushed = false;
    bool copyUnflushed = false;
    bool folderFlushedSinceCopy = false;
    for (SFileEvent const& event : events) {
        std::string const state = stateOf(event.contentsMark);
        if (event.folder) {
            folderFlushedSinceCopy = copyFlushed;
        } else if (event.kind == SFileEvent::EKind::MarkChange) {
            unflushedMarks.insert(state);
        } else if (event.kind == SFileEvent::EKind::Write && !event.output) {
            copyUnflushed = true;
        } else if (event.kind == SFileEvent::EKind::Write && event.output) {
            if (!copyFlushed || copyUnflushed)
                return "the output written before the backup copy is flushed";
            if (!folderFlushedSinceCopy)
                return "the output written before the folder is flushed after the backup copy";
            if (!rewritingOnDisk)
                return "the output written while its mark on the disk is not \"rewriting\"";
            for (std::string const& mayBe : unflushedMarks) {
                if (mayBe != "rewriting")
                    return "the output written while its mark on the disk may be \"" + mayBe + "\", set unflushed";
            }
            unflushed = true;
        } else if (event.kind == SFileEvent::EKind::Flush && event.output && !event.failed) {
            if (unflushed && state != "rewriting")
                return "written contents flushed under the mark \"" + state + "\"";
            rewritingOnDisk = state == "rewriting";
            unflushedMarks.clear();
            unflushed = false;
        } else if (event.kind == SFileEvent::EKind::Flush && !event.output) {
            if (!event.hasOrigin)
                return "the backup copy flushed without its origin";
            copyFlushed = true;
            copyUnflushed = false;
            folderFlushedSinceCopy = false;
        }
    }
    return {};
}

// The state of a mark of the output set since its last flush (the last such one), which the disk may not hold once
// the write is over; empty where every mark set is on the disk.
std::string markLeftUnflushed(std::vector<SFileEvent> const& events)
{
    std::string left;
    for (SFileEvent const& event : events) {
        if (event.kind == SFileEvent::EKind::MarkChange)
            left = stateOf(event.contentsMark);
        else if (event.kind == SFileEvent::EKind::Flush && event.output && !event.failed)
            left.clear();
    }
    return left;
}

class FlushOrder : public testing::Test
{
protected:
    void SetUp() override
    {
        m_out = m_dir.write("out", bytesOf(kOldBytes, 'o'));
        ASSERT_EQ(::chmod(m_out.c_str(), 0644), 0);
        ASSERT_EQ(::link(m_out.c_str(), m_dir.path("other").c_str()), 0);
        m_folder = nimbral::io::CUniqueFd(::open(m_dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(m_folder);
    }

    void TearDown() override
    {
        g_faultAt = EInPlaceStep::Start;
        (void)qvtest::stopRecordingFlushes();
    }

    nimbral::gen::Result2 writeOver(std::string const& contents, thisapp::internal::SOutputHooks const* hooks)
    {
        std::string const from = m_dir.write("from", contents);
        nimbral::io::CUniqueFd const fd(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat info
        {
        };
        EXPECT_EQ(::stat(m_out.c_str(), &info), 0);
        return thisapp::internal::writeInPlace({m_folder.get(), "out", thisapp::internal::SFileId::fromStat(info)},
            fd.get(), static_cast<off_t>(contents.size()), {}, hooks);
    }

    ino_t outputInode() const
    {
        struct stat info
        {
        };
        EXPECT_EQ(::stat(m_out.c_str(), &info), 0);
        return info.st_ino;
    }

    // Large enough for several blocks of the write's copies.
    static constexpr std::size_t kOldBytes = (5u << 20) / 2;
    TempDir m_dir;
    std::string m_out;
    nimbral::io::CUniqueFd m_folder;
};

// Each write runs over a file that an earlier job wrote whole, so that its mark is one to be put back as it was.
TEST_F(FlushOrder, EachMarkIsOnTheDiskBeforeWhatItSpeaksOf)
{
    struct SCase
    {
        char const* what;
        // The step whose work fails with EIO (Start: none), or a flush of the output the recorder fails instead.
        EInPlaceStep faultAt;
        bool failFirstFlush;
        bool finishes;
    };
    SCase const cases[] = {
        {"the write finishes", EInPlaceStep::Start, false, true},
        {"the cut to the new length fails: the old contents are put back", EInPlaceStep::BeforeTruncate, false, false},
        {"the flush of the new contents fails", EInPlaceStep::Flushing, false, false},
        {"the flush of the whole mark fails", EInPlaceStep::MarkingWhole, false, false},
        {"the flush of the rewriting mark fails: nothing is overwritten", EInPlaceStep::Start, true, false},
    };
    thisapp::internal::SOutputHooks hooks;
    hooks.inPlaceFault = &faultAt;
    int index = 0;
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const before = bytesOf(kOldBytes - 4096, static_cast<char>('a' + index));
        ASSERT_TRUE(writeOver(before, nullptr).isOk());
        std::string const markBefore = contentsMarkOf(m_out);
        ASSERT_EQ(stateOf(markBefore), "whole");
        g_faultAt = c.faultAt;
        qvtest::recordFlushes(m_out, outputInode(), c.failFirstFlush ? EIO : 0);
        nimbral::gen::Result2 const result
            = writeOver(bytesOf(kOldBytes / 2 + 1000, static_cast<char>('A' + index)), &hooks);
        std::vector<SFileEvent> const events = qvtest::stopRecordingFlushes();
        g_faultAt = EInPlaceStep::Start;
        ++index;
        EXPECT_EQ(brokenRule(events), "") << shown(events);
        // The write ends with its mark on the disk: "whole" once it finished, the one found once the old contents
        // are back. Where the flush of "rewriting" fails, the mark found is put back unflushed: nothing was written.
        if (!c.failFirstFlush) {
            EXPECT_EQ(markLeftUnflushed(events), "") << shown(events);
        }
        EXPECT_EQ(result.primary, c.finishes ? nimbral::gen::Result{} : thisapp::codes::OutputNotSaved);
        if (c.finishes) {
            EXPECT_EQ(stateOf(contentsMarkOf(m_out)), "whole");
            EXPECT_NE(contentsMarkOf(m_out), markBefore);
        } else {
            // The mark it had, not none: the copies of what the earlier job wrote over stay told as older.
            EXPECT_EQ(contentsMarkOf(m_out), markBefore);
            EXPECT_EQ(m_dir.read("out"), before);
        }
    }
}

} // namespace
