// The window's look at what earlier jobs left beside an output (sideFilesOfOutput): it finds what the job would find,
// and changes nothing that a tool watching the folder could see.

#include "JobDriverFixture.h"

#include "io/UniqueFd.h"
#include "thisapp/ContentsMarks.h"
#include "thisapp/FileIdentity.h"
#include "thisapp/FileSystemLinux.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using namespace jobtest;
using nimbral::io::CUniqueFd;

class SideFilesLook : public JobDriver
{
protected:
    // What the look named: "old:" or "kept:" as the output stood there or not, then the backups' names.
    static std::string namesOf(thisapp::SSideFiles const& found)
    {
        std::string text = found.outputExisted ? "old:" : "kept:";
        for (thisapp::SSideFile const& backup : found.backups)
            text += " " + fs::path(backup.path).filename().string();
        return text;
    }

    // Watches a folder and the files in it for anything that writes: a file closed after writing, an entry made,
    // removed, moved or changed.
    class CWriteWatch
    {
    public:
        explicit CWriteWatch(std::vector<std::string> const& paths)
            : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        {
            EXPECT_GE(m_fd, 0) << std::strerror(errno);
            for (std::string const& path : paths) {
                int const wd = ::inotify_add_watch(m_fd, path.c_str(),
                    IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB);
                EXPECT_GE(wd, 0) << path << ": " << std::strerror(errno);
            }
        }
        ~CWriteWatch() { ::close(m_fd); }
        CWriteWatch(CWriteWatch const&) = delete;
        CWriteWatch& operator=(CWriteWatch const&) = delete;

        // The kinds of event seen since the watch began (or since the last call).
        std::set<std::string> seen()
        {
            std::set<std::string> kinds;
            alignas(inotify_event) char buffer[4096];
            for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
                for (char* at = buffer; at < buffer + got;) {
                    auto const* event = reinterpret_cast<inotify_event const*>(at);
                    if ((event->mask & IN_CLOSE_WRITE) != 0)
                        kinds.insert("closed after writing");
                    if ((event->mask & IN_CREATE) != 0)
                        kinds.insert("made");
                    if ((event->mask & (IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) != 0)
                        kinds.insert("removed or moved");
                    if ((event->mask & (IN_MODIFY | IN_ATTRIB)) != 0)
                        kinds.insert("changed");
                    at += sizeof(inotify_event) + event->len;
                }
            }
            return kinds;
        }

    private:
        int m_fd;
    };
};

// An output with a second hard link is written in place, so the check before the password opens it for reading and
// writing, and tries its folder with a file made and dropped: the watch sees those. The look names the same backup
// copy, and the watch sees nothing at all; it needs no input to do so.
TEST_F(SideFilesLook, AHardLinkedOutputIsLookedAtWithoutAWrite)
{
    fs::create_directory(path("look"));
    std::string const in = write("plain", randomBytes(1000));
    std::string const out = write("look/out", {1, 2, 3});
    fs::create_hard_link(out, path("other-link"));
    write("look/out.quorvane-backup-Genuine1", {4});

    {
        CWriteWatch watch({path("look"), out});
        thisapp::SSideFiles checked;
        ASSERT_EQ(thisapp::checkJobFiles(job(in, out), &checked), Result2{});
        EXPECT_EQ(namesOf(checked), "old: out.quorvane-backup-Genuine1");
        // The watch sees what writes: the check's try.
        EXPECT_EQ(watch.seen().count("closed after writing"), 1u);
    }

    CWriteWatch watch({path("look"), out});
    EXPECT_EQ(namesOf(thisapp::sideFilesOfOutput(out)), "old: out.quorvane-backup-Genuine1");
    EXPECT_EQ(watch.seen(), std::set<std::string>{});
}

// The look finds what the job would find, wherever the output stands, and writes nothing in any case: a new output
// (only the copy kept beside its name), an output reached through a link (the copy beside the file it leads to), an
// output in a folder still to be made (nothing yet), and an open FIFO reached through the kernel's link to it, which
// the job would open for writing and the look leaves closed.
TEST_F(SideFilesLook, FindsWhatTheJobWouldFindAndWritesNothing)
{
    fs::create_directory(path("look"));
    write("look/new.quorvane-backup-KeptName", {4});
    write("look/target", {1, 2});
    write("look/target.quorvane-backup-Target01", {5});
    fs::create_symlink("target", path("look/link"));
    ASSERT_EQ(::mkfifo(path("look/fifo").c_str(), 0600), 0);
    int const fifo = ::open(path("look/fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fifo, 0);

    struct SCase
    {
        std::string output;
        std::string named;
    };
    SCase const cases[] = {
        {path("look/new"), "kept: new.quorvane-backup-KeptName"},
        {path("look/link"), "old: target.quorvane-backup-Target01"},
        {path("look/missing/out"), "kept:"},
        {"/proc/self/fd/" + std::to_string(fifo), "kept:"},
    };
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.output);
        CWriteWatch watch({path("look"), path("look/target"), path("look/fifo")});
        EXPECT_EQ(namesOf(thisapp::sideFilesOfOutput(c.output)), c.named);
        EXPECT_EQ(watch.seen(), std::set<std::string>{});
    }
    ::close(fifo);
}

// Backup copies and contents marks made by hand, as jobs make them, for cases of what the marks say. Each case runs as
// this process's user and as an ordinary one (a forked child that drops to one where the tests run as root).
// How a case changes its copy once made: not at all, in its size alone (its time put back as it was), or in its
// modification time alone, by a nanosecond.
enum class ECopyChange
{
    None,
    Size,
    Time,
};

class MarkedSideFiles : public JobDriver, public testing::WithParamInterface<bool>
{
protected:
    using SContentsMark = thisapp::internal::SContentsMark;
    using SFileId = thisapp::internal::SFileId;

    // fn's text, run as the case's user once the test's folder is theirs; then the files of other gives to
    // qvtest::kOtherUid, where this process may.
    std::string as(std::function<std::string()> const& fn, std::vector<std::string> const& other = {}) const
    {
        if (!GetParam() || !qvtest::canSwitchUser()) {
            giveAway(other);
            return fn();
        }
        giveTo(m_dir, qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid);
        giveAway(other);
        qvtest::SChildAnswer const answer = qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, fn);
        return answer.finished ? answer.text : "the child did not end within its deadline";
    }

    static void giveAway(std::vector<std::string> const& files)
    {
        for (std::string const& file : files)
            EXPECT_EQ(::lchown(file.c_str(), qvtest::kOtherUid, qvtest::kOtherGid), 0) << file;
    }

    static SFileId idOf(std::string const& file) { return SFileId::fromStat(statOf(file)); }

    static void mark(std::string const& file, char const* name, std::string const& value)
    {
        ASSERT_EQ(::lsetxattr(file.c_str(), name, value.data(), value.size(), 0), 0) << file << " " << name;
    }

    // The digests the cases give contents: what the file last held whole, other whole contents, and the contents of
    // a file left incomplete.
    static std::string digestOf(char c) { return std::string(64, c); }

    static std::string contentsMark(SContentsMark::EState state, std::string const& digest, SFileId file,
        SFileId folder = {}, std::string const& folderPath = {})
    {
        SContentsMark text;
        text.state = state;
        text.digest = digest;
        text.file = file;
        text.copyFolder = folder;
        text.copyFolderPath = folderPath;
        return text.text();
    }

    static std::string wholeMark(std::string const& digest, SFileId file, SFileId folder = {})
    {
        return contentsMark(SContentsMark::EState::Whole, digest, file, folder);
    }

    // folderPath: the path the mark records of the copies' folder, where it records one.
    static std::string rewritingMark(
        std::string const& digest, SFileId file, SFileId folder, std::string const& folderPath = {})
    {
        return contentsMark(SContentsMark::EState::Rewriting, digest, file, folder, folderPath);
    }

    // Every copy a case makes holds three bytes and was last modified then, as its origin records.
    static constexpr thisapp::SFileStamp kCopyStamp{3, 1000000000, 123456789};

    static std::string originOf(SFileId file, std::string const& digest, std::string const& wholeDigest)
    {
        return thisapp::internal::SBackupOrigin{file, digest, wholeDigest, kCopyStamp, {}}.text();
    }

    // A backup copy of the user's, as a job leaves it: readable by its owner alone, recording where it came from.
    std::string backupOf(std::string const& name, std::string const& origin)
    {
        std::string const copy = write(name, {4, 5, 6});
        EXPECT_EQ(::chmod(copy.c_str(), 0600), 0);
        timespec const times[2] = {{0, UTIME_OMIT}, {kCopyStamp.seconds, kCopyStamp.nanoseconds}};
        EXPECT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        mark(copy, thisapp::internal::kBackupOriginMark, origin);
        return copy;
    }

    // Changes the copy made by backupOf as change says.
    static void change(std::string const& copy, ECopyChange change)
    {
        timespec times[2] = {{0, UTIME_OMIT}, {kCopyStamp.seconds, kCopyStamp.nanoseconds}};
        if (change == ECopyChange::Size) {
            ASSERT_EQ(::truncate(copy.c_str(), 4), 0);
        }
        if (change == ECopyChange::Time)
            ++times[1].tv_nsec;
        ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
    }

    static char const* wordsOf(thisapp::EBackupKind kind)
    {
        switch (kind) {
        case thisapp::EBackupKind::OfIncompleteOutput:
            return "incomplete";
        case thisapp::EBackupKind::Restorable:
            return "restorable";
        case thisapp::EBackupKind::OfAnotherFile:
            return "of another file";
        case thisapp::EBackupKind::SomeOldContents:
            return "earlier";
        case thisapp::EBackupKind::ChangedSinceMade:
            return "changed since made";
        case thisapp::EBackupKind::CopyOfIncomplete:
            return "copy of incomplete";
        case thisapp::EBackupKind::Older:
            break;
        }
        return "older";
    }

    // What the look through file tells of each backup copy (by name) and of the output.
    static std::string kinds(std::string const& file)
    {
        thisapp::SSideFiles const found = thisapp::sideFilesOfOutput(file);
        std::string text = found.incompleteElsewhere ? "incomplete elsewhere;" : "";
        for (thisapp::SSideFile const& backup : found.backups)
            text += fs::path(backup.path).filename().string() + " " + wordsOf(backup.kind) + ";";
        return text;
    }
};

INSTANTIATE_TEST_SUITE_P(Users, MarkedSideFiles, testing::Bool(),
    [](testing::TestParamInfo<bool> const& info) { return info.param ? "AnOrdinaryUser" : "ThisUser"; });

// Each copy is told by what it holds, as the digests say: the digest the output's "rewriting" mark carries is the one
// to copy back; the digest of a "whole" mark, or a copy of an incomplete state that a finished job wrote over, may be
// deleted; any other is told as what it is. A contents mark that someone else could have set (on a file others may
// write, or another user's), that names another file (copied with the file's attributes by cp -a, rsync -X or tar),
// or that an earlier version wrote tells nothing: the copy is told as what the output held before, for the user to
// judge. A copy an earlier version made records no digest, and is never called deletable nor offered back; nor is one
// changed since its job made it (its size or modification time differ from those its origin records), whatever its
// marks say. With no file at the output's name, only a copy of whole contents is offered as what a file by that name
// held. A copy of the last whole contents of an incomplete file is told so even where an earlier finished job marked
// it older.
TEST_P(MarkedSideFiles, EachCopyIsToldByWhatItHolds)
{
    constexpr char kCopy[] = "out.quorvane-backup-Copy0001";
    using EState = SContentsMark::EState;
    std::string const x = digestOf('a');
    std::string const p = digestOf('b');
    std::string const damaged = digestOf('c');
    struct SCase
    {
        char const* what;
        mode_t mode;
        bool othersFile;
        // The output's contents mark, from its own identity, another file's and its folder's.
        std::function<std::string(SFileId, SFileId, SFileId)> contents;
        // The copy's origin, from the output's identity and another file's.
        std::function<std::string(SFileId, SFileId)> origin;
        char const* told;
        // The copy carries the older mark; it is changed since made; the output is removed once marked.
        bool olderMark = false;
        ECopyChange change = ECopyChange::None;
        bool outputGone = false;
    };
    auto const marked = [](EState state, std::string const& digest) {
        return [state, digest](
                   SFileId self, SFileId, SFileId folder) { return contentsMark(state, digest, self, folder); };
    };
    auto const none = [](SFileId, SFileId, SFileId) { return std::string(); };
    auto const copyOf = [](std::string const& digest, std::string const& wholeDigest) {
        return [digest, wholeDigest](SFileId self, SFileId) { return originOf(self, digest, wholeDigest); };
    };
    auto const recorded = [](std::string const& text) {
        return [text](SFileId self, SFileId) {
            return std::to_string(self.device) + " " + std::to_string(self.inode) + " " + text;
        };
    };
    SCase const cases[] = {
        {"the last whole contents of an incomplete file", 0644, false, marked(EState::Rewriting, x), copyOf(x, x),
            "incomplete"},
        // A job killed after it wrote the file whole left a copy; a later one was killed while it wrote: the first
        // copy holds neither the contents to copy back nor, any more, those the mark says were written over.
        {"other contents of an incomplete file", 0644, false, marked(EState::Rewriting, p), copyOf(x, x), "earlier"},
        {"a copy of the incomplete file", 0644, false, marked(EState::Rewriting, x), copyOf(damaged, x),
            "copy of incomplete"},
        {"what a finished job wrote over", 0644, false, marked(EState::Whole, x), copyOf(x, x), "older"},
        {"an incomplete state a finished job wrote over", 0644, false, marked(EState::Whole, x), copyOf(damaged, x),
            "older"},
        {"contents from before the last finished job", 0644, false, marked(EState::Whole, p), copyOf(x, x), "earlier"},
        {"a copy of an incomplete file, another finished since", 0644, false, marked(EState::Whole, p),
            copyOf(damaged, x), "copy of incomplete"},
        {"no mark now", 0644, false, none, copyOf(x, x), "restorable"},
        {"no mark now, a copy of an incomplete file", 0644, false, none, copyOf(damaged, x), "copy of incomplete"},
        {"being written over, its group may write", 0660, false, marked(EState::Rewriting, p), copyOf(x, x),
            "restorable"},
        {"written whole since, its group may write", 0664, false, marked(EState::Whole, x), copyOf(x, x), "restorable"},
        {"written whole since, anyone may write", 0606, false, marked(EState::Whole, x), copyOf(x, x), "restorable"},
        {"written whole since, another user's file", 0644, true, marked(EState::Whole, x), copyOf(x, x), "restorable"},
        {"being written over, another user's file", 0600, true, marked(EState::Rewriting, p), copyOf(x, x),
            "restorable"},
        {"a mark copied from another file", 0644, false,
            [&](SFileId, SFileId another, SFileId folder) { return wholeMark(x, another, folder); }, copyOf(x, x),
            "restorable"},
        {"an earlier version's whole mark", 0644, false,
            [](SFileId self, SFileId, SFileId) {
                return "whole 00000000000000b2 7 " + std::to_string(self.device) + " " + std::to_string(self.inode);
            },
            copyOf(x, x), "restorable"},
        {"an earlier version's rewriting mark", 0644, false,
            [](SFileId, SFileId, SFileId) { return std::string("rewriting 00000000000000c3 /elsewhere/x"); },
            copyOf(x, x), "restorable"},
        {"a copy an earlier version made, written whole since", 0644, false, marked(EState::Whole, x),
            recorded("00000000000000c3 whole 00000000000000a1 1 2"), "earlier"},
        {"a copy an earlier version made, being written over", 0644, false, marked(EState::Rewriting, x),
            recorded("00000000000000c3 "), "earlier"},
        {"a copy of another file", 0644, false, marked(EState::Rewriting, x),
            [&](SFileId, SFileId another) { return originOf(another, x, x); }, "of another file"},
        {"the last whole contents of an incomplete file, marked older before", 0644, false,
            marked(EState::Rewriting, x), copyOf(x, x), "incomplete", true},
        {"other contents of an incomplete file, marked older before", 0644, false, marked(EState::Rewriting, p),
            copyOf(x, x), "older", true},
        {"no file at the name", 0644, false, none, copyOf(x, x), "restorable", false, ECopyChange::None, true},
        {"no file at the name, a copy of an incomplete file", 0644, false, none, copyOf(damaged, x), "earlier", false,
            ECopyChange::None, true},
        {"the last whole contents of an incomplete file, changed in size since", 0644, false,
            marked(EState::Rewriting, x), copyOf(x, x), "changed since made", false, ECopyChange::Size},
        {"the last whole contents of an incomplete file, changed in time since", 0644, false,
            marked(EState::Rewriting, x), copyOf(x, x), "changed since made", false, ECopyChange::Time},
        {"what a finished job wrote over, marked older, changed since", 0644, false, marked(EState::Whole, x),
            copyOf(x, x), "changed since made", true, ECopyChange::Time},
        {"no mark now, changed since", 0644, false, none, copyOf(x, x), "changed since made", false, ECopyChange::Size},
        {"no file at the name, changed since", 0644, false, none, copyOf(x, x), "changed since made", false,
            ECopyChange::Time, true},
    };
    int index = 0;
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.othersFile && !qvtest::canSwitchUser())
            continue;
        std::string const folder = "case" + std::to_string(index++);
        fs::create_directory(path(folder));
        std::string const out = write(folder + "/out", {1, 2, 3});
        std::string const another = write(folder + "/another", {7});
        std::string const contents = c.contents(idOf(out), idOf(another), idOf(path(folder)));
        if (!contents.empty())
            mark(out, thisapp::internal::kContentsMark, contents);
        std::string const copy = backupOf(folder + "/" + kCopy, c.origin(idOf(out), idOf(another)));
        if (c.olderMark)
            mark(copy, thisapp::internal::kOlderMark, "1");
        change(copy, c.change);
        ASSERT_EQ(::chmod(out.c_str(), c.mode), 0);
        if (c.outputGone)
            fs::remove(out);
        std::vector<std::string> const others
            = c.othersFile ? std::vector<std::string>{out} : std::vector<std::string>{};
        EXPECT_EQ(as([&] { return kinds(out); }, others), std::string(kCopy) + " " + c.told + ";");
    }
}

// The copies that hold the digest of the output's contents mark are found among the copies in the output's folder,
// beside another name of the file too; not a copy of other contents, one made of another file, a link under a backup
// name, another user's file, or one a running job holds. Where the mark says "rewriting" and the copies lie in another
// folder, the look says so without naming one, as long as one stands there: it looks for them through the path the
// mark records, where that path still leads to that folder, and can tell only elsewhere that they are gone. Where the
// mark says "whole", the copies of what the finished job wrote over are named wherever they are found, with their
// paths: a job through another name no longer needs them either.
// Where a case's mark says the copies lie: in the output's folder; in another folder, without its path (one too long
// to be kept); in "<folder>-far", which holds a third name of the file, by its path; or in that folder, moved away
// since and another one made at its path.
enum class EMarkedFolder
{
    Own,
    Unrecorded,
    Far,
    FarMoved,
};

TEST_P(MarkedSideFiles, TheCopiesOfTheMarkAreFoundByTheirDigestInTheFolder)
{
    std::string const x = digestOf('a');
    struct SCase
    {
        char const* what;
        // Makes the candidate beside "other", a second name of the output, in folder (or in its far folder).
        std::function<void(std::string const& folder, SFileId output)> make;
        // Where the mark says the copies lie, and what it says of the file.
        EMarkedFolder marked;
        SContentsMark::EState state;
        bool othersCopy;
        char const* told;
    };
    using EState = SContentsMark::EState;
    std::string const candidate = "other.quorvane-backup-Earlier1";
    std::string const farCopy = "far.quorvane-backup-Earlier1";
    auto const beside = [&](std::string const& digest) {
        return [&, digest](std::string const& folder, SFileId output) {
            backupOf(folder + "/" + candidate, originOf(output, digest, digest));
        };
    };
    auto const far = [&](std::string const& digest) {
        return [&, digest](std::string const& folder, SFileId output) {
            backupOf(folder + "-far/" + farCopy, originOf(output, digest, digest));
        };
    };
    // A copy made while the file was incomplete, of a damaged state, beside "other" or in the far folder.
    auto const ofDamaged = [&](bool inFar) {
        return [&, inFar](std::string const& folder, SFileId output) {
            backupOf(inFar ? folder + "-far/" + farCopy : folder + "/" + candidate, originOf(output, digestOf('c'), x));
        };
    };
    auto const changed = [&](bool inFar) {
        return [&, inFar](std::string const& folder, SFileId output) {
            if (inFar)
                far(x)(folder, output);
            else
                beside(x)(folder, output);
            change(inFar ? path(folder + "-far/" + farCopy) : path(folder + "/" + candidate), ECopyChange::Time);
        };
    };
    auto const nothing = [](std::string const&, SFileId) {};
    std::vector<CUniqueFd> held;
    SCase const cases[] = {
        {"the copy", beside(x), EMarkedFolder::Own, EState::Rewriting, false,
            "other.quorvane-backup-Earlier1 incomplete;"},
        // A killed rename (a link and an unlink where the file system has no rename that refuses to replace) left
        // the copy's partial name as its second link.
        {"the copy, with its partial name left as a second link",
            [&](std::string const& folder, SFileId output) {
                beside(x)(folder, output);
                fs::create_hard_link(path(folder + "/" + candidate), path(folder + "/other.quorvane-partial-Earlier1"));
            },
            EMarkedFolder::Own, EState::Rewriting, false, "other.quorvane-backup-Earlier1 incomplete;"},
        {"a copy of other contents", beside(digestOf('b')), EMarkedFolder::Own, EState::Rewriting, false, ""},
        {"a copy of another file",
            [&](std::string const& folder, SFileId) {
                backupOf(folder + "/" + candidate, originOf(idOf(write(folder + "/another", {7})), x, x));
            },
            EMarkedFolder::Own, EState::Rewriting, false, ""},
        {"a link to the copy",
            [&](std::string const& folder, SFileId output) {
                backupOf(folder + "/elsewhere", originOf(output, x, x));
                fs::create_symlink("elsewhere", path(folder + "/" + candidate));
            },
            EMarkedFolder::Own, EState::Rewriting, false, ""},
        {"another user's copy", beside(x), EMarkedFolder::Own, EState::Rewriting, true, ""},
        {"the copy in another folder, its path not recorded", nothing, EMarkedFolder::Unrecorded, EState::Rewriting,
            false, "incomplete elsewhere;"},
        {"the copy in another folder", far(x), EMarkedFolder::Far, EState::Rewriting, false, "incomplete elsewhere;"},
        // A job through the far name writes the file right now: the copy is that job's, and the file not left
        // incomplete by one that did not finish.
        {"the copy in another folder, held by a running job",
            [&](std::string const& folder, SFileId output) {
                far(x)(folder, output);
                held.emplace_back(::open(path(folder + "-far/" + farCopy).c_str(), O_RDWR | O_CLOEXEC));
                ASSERT_EQ(thisapp::internal::lockWholeFile(held.back().get()), 0);
            },
            EMarkedFolder::Far, EState::Rewriting, false, ""},
        {"gone from another folder", nothing, EMarkedFolder::Far, EState::Rewriting, false, ""},
        {"a copy of other contents in another folder", far(digestOf('b')), EMarkedFolder::Far, EState::Rewriting, false,
            ""},
        // The path leads to another folder now (the far one was moved away): whether the copy stands is not known.
        {"another folder at the recorded path", nothing, EMarkedFolder::FarMoved, EState::Rewriting, false,
            "incomplete elsewhere;"},
        {"written whole since, the copy beside another name", beside(x), EMarkedFolder::Own, EState::Whole, false,
            "other.quorvane-backup-Earlier1 older;"},
        {"written whole since, the copy in another folder", far(x), EMarkedFolder::Far, EState::Whole, false,
            "far.quorvane-backup-Earlier1 older;"},
        {"written whole since, a copy of other contents in another folder", far(digestOf('b')), EMarkedFolder::Far,
            EState::Whole, false, ""},
        {"written whole since, the copies' folder not recorded", nothing, EMarkedFolder::Unrecorded, EState::Whole,
            false, ""},
        // A finished job wrote over every state of the file since its last whole contents: through any name.
        {"written whole since, a copy of an incomplete state beside another name", ofDamaged(false), EMarkedFolder::Own,
            EState::Whole, false, "other.quorvane-backup-Earlier1 older;"},
        {"written whole since, a copy of an incomplete state in another folder", ofDamaged(true), EMarkedFolder::Far,
            EState::Whole, false, "far.quorvane-backup-Earlier1 older;"},
        {"a copy of an incomplete state in another folder", ofDamaged(true), EMarkedFolder::Far, EState::Rewriting,
            false, ""},
        // Changed since made, the copy no longer holds what its digest says: nothing brings the contents back.
        {"the copy, changed since made", changed(false), EMarkedFolder::Own, EState::Rewriting, false, ""},
        {"the copy in another folder, changed since made", changed(true), EMarkedFolder::Far, EState::Rewriting, false,
            ""},
        {"written whole since, the copy in another folder changed since made", changed(true), EMarkedFolder::Far,
            EState::Whole, false, ""},
    };
    int index = 0;
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.othersCopy && !qvtest::canSwitchUser())
            continue;
        std::string const folder = "case" + std::to_string(index++);
        fs::create_directory(path(folder));
        std::string const out = write(folder + "/out", {1, 2, 3});
        ASSERT_EQ(::chmod(out.c_str(), 0644), 0);
        fs::create_hard_link(out, path(folder + "/other"));
        fs::create_directory(path(folder + "-far"));
        fs::create_hard_link(out, path(folder + "-far/far"));
        c.make(folder, idOf(out));
        SFileId copyFolder = idOf(path(folder));
        std::string folderPath;
        if (c.marked == EMarkedFolder::Unrecorded)
            copyFolder = idOf(m_holder);
        if (c.marked == EMarkedFolder::Far || c.marked == EMarkedFolder::FarMoved) {
            copyFolder = idOf(path(folder + "-far"));
            folderPath = path(folder + "-far");
        }
        if (c.marked == EMarkedFolder::FarMoved) {
            fs::rename(path(folder + "-far"), path(folder + "-moved"));
            fs::create_directory(path(folder + "-far"));
        }
        mark(out, thisapp::internal::kContentsMark, contentsMark(c.state, x, idOf(out), copyFolder, folderPath));
        std::vector<std::string> const others
            = c.othersCopy ? std::vector<std::string>{path(folder + "/" + candidate)} : std::vector<std::string>{};
        EXPECT_EQ(as([&] { return kinds(out); }, others), c.told);
    }
}

// A job that has written the output whole calls older the copies of what it wrote over, in its report and by their
// mark, but never one changed since it was made: that one may hold bytes found nowhere else.
TEST_P(MarkedSideFiles, AFinishedJobLeavesACopyChangedSinceMadeUnmarked)
{
    std::string const x = digestOf('a');
    fs::create_directory(path("case"));
    std::string const out = write("case/out", {1, 2, 3});
    ASSERT_EQ(::chmod(out.c_str(), 0644), 0);
    backupOf("case/out.quorvane-backup-Kept0001", originOf(idOf(out), x, x));
    std::string const changed = backupOf("case/out.quorvane-backup-Kept0002", originOf(idOf(out), x, x));
    change(changed, ECopyChange::Time);
    std::string const told = as([&] {
        CUniqueFd const folder(::open(path("case").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        SFileId const written = idOf(out);
        int err = -1;
        std::string text;
        for (std::string const& older : thisapp::internal::markBackupsOlder(folder.get(), "out", &written, err))
            text += fs::path(older).filename().string() + " reported older;";
        return text + " err " + std::to_string(err) + "; " + kinds(out);
    });
    EXPECT_EQ(told,
        "out.quorvane-backup-Kept0001 reported older; err 0; out.quorvane-backup-Kept0001 older;"
        "out.quorvane-backup-Kept0002 changed since made;");
}

// A folder path longer than a file's attributes can keep beside the rest is left out of the mark: the copies are then
// found through their own folder alone, and the mark is still set.
TEST_F(SideFilesLook, AFolderPathTooLongForTheAttributesIsLeftOut)
{
    std::string deep = path("deep");
    fs::create_directory(deep);
    while (deep.size() <= 2100) {
        deep += "/" + std::string(200, 'd');
        fs::create_directory(deep);
    }
    std::string const out = write("shallow", {1, 2, 3});
    CUniqueFd const file(::open(out.c_str(), O_RDONLY | O_CLOEXEC));
    CUniqueFd const near(::open(path("").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    CUniqueFd const far(::open(deep.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(file && near && far);
    std::string const digest(64, 'a');
    auto const nearMark = thisapp::internal::rewritingMark(file.get(), digest, near.get());
    auto const farMark = thisapp::internal::rewritingMark(file.get(), digest, far.get());
    EXPECT_FALSE(nearMark.copyFolderPath.empty());
    EXPECT_EQ(farMark.state, thisapp::internal::SContentsMark::EState::Rewriting);
    EXPECT_TRUE(farMark.copyFolderPath.empty());
    thisapp::internal::setContentsMark(file.get(), farMark.text());
    EXPECT_GE(::getxattr(out.c_str(), thisapp::internal::kContentsMark, nullptr, 0), 0);
}

} // namespace
