// The window's look at what earlier jobs left beside an output (sideFilesOfOutput): it finds what the job would find,
// and changes nothing that a tool watching the folder could see.

#include "JobDriverFixture.h"

#include "thisapp/ContentsMarks.h"
#include "thisapp/FileIdentity.h"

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

    // sequence: the mark's number among the marks the file has carried.
    static std::string wholeMark(std::string const& token, SFileId file, std::uint64_t sequence = 2)
    {
        SContentsMark text;
        text.state = SContentsMark::EState::Whole;
        text.token = token;
        text.sequence = sequence;
        text.file = file;
        return text.text();
    }

    // folderPath: the path the mark records of the copy's folder, where it records one.
    static std::string rewritingMark(std::string const& token, SFileId file, SFileId folder, std::uint64_t sequence = 1,
        std::string const& folderPath = {})
    {
        SContentsMark text;
        text.state = SContentsMark::EState::Rewriting;
        text.token = token;
        text.sequence = sequence;
        text.file = file;
        text.copyFolder = folder;
        text.copyFolderPath = folderPath;
        return text.text();
    }

    // A backup copy of the user's, as a job leaves it: readable by its owner alone, recording where it came from.
    std::string backupOf(std::string const& name, SFileId file, std::string const& token, std::string const& before)
    {
        std::string const copy = write(name, {4, 5, 6});
        EXPECT_EQ(::chmod(copy.c_str(), 0600), 0);
        mark(copy, thisapp::internal::kBackupOriginMark, thisapp::internal::SBackupOrigin{file, token, before}.text());
        return copy;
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

// A contents mark that someone else could have set (on a file others may write, or another user's), or that names
// another file (copied with the file's attributes by cp -a, rsync -X or tar), or that an earlier version wrote, never
// makes a copy older nor the output incomplete: the copy is told as what the output held before, for the user to
// judge. Only a mark the user alone could have set on this very file does.
TEST_P(MarkedSideFiles, AMarkSomeoneElseCouldHaveSetTellsNothing)
{
    constexpr char kCopy[] = "out.quorvane-backup-Copy0001";
    struct SCase
    {
        char const* what;
        mode_t mode;
        bool othersFile;
        // The output's contents mark, from its own identity, another file's and its folder's.
        std::function<std::string(SFileId, SFileId, SFileId)> contents;
        // The copy's record of the output's mark when it was made, from the output's identity.
        std::function<std::string(SFileId)> before;
        char const* told;
    };
    auto const earlier = [](SFileId self) { return wholeMark("00000000000000a1", self, 1); };
    auto const none = [](SFileId) { return std::string(); };
    auto const recorded = [](std::string text) { return [text](SFileId) { return text; }; };
    auto const ofIncomplete = [](std::uint64_t sequence) {
        return [sequence](SFileId self) { return rewritingMark("00000000000000d4", self, {3, 4}, sequence); };
    };
    auto const wholeSince = [](SFileId self, SFileId, SFileId) { return wholeMark("00000000000000b2", self); };
    auto const rewriting
        = [](SFileId self, SFileId, SFileId folder) { return rewritingMark("00000000000000c3", self, folder); };
    SCase const cases[] = {
        {"written whole since, a file only its user writes", 0644, false, wholeSince, earlier, "older"},
        {"written whole since, no mark before", 0644, false, wholeSince, none, "older"},
        {"written whole since, its group may write", 0664, false, wholeSince, earlier, "restorable"},
        {"written whole since, anyone may write", 0606, false, wholeSince, earlier, "restorable"},
        {"written whole since, another user's file", 0644, true, wholeSince, earlier, "restorable"},
        {"a mark copied from another file", 0644, false,
            [](SFileId, SFileId another, SFileId) { return wholeMark("00000000000000b2", another); }, earlier,
            "restorable"},
        {"an earlier version's mark", 0644, false,
            [](SFileId, SFileId, SFileId) { return std::string("whole 00000000000000b2"); }, earlier, "restorable"},
        {"being written over, a file only its user writes", 0644, false, rewriting, none, "incomplete"},
        {"being written over, its group may write", 0660, false, rewriting, none, "restorable"},
        {"being written over, another user's file", 0600, true, rewriting, none, "restorable"},
        {"being written over, an earlier version's mark", 0644, false,
            [](SFileId, SFileId, SFileId) { return std::string("rewriting 00000000000000c3 /elsewhere/x"); }, none,
            "restorable"},
        {"made of an incomplete file", 0644, false, wholeSince, ofIncomplete(1), "older"},
        {"made of an incomplete file, no mark now", 0644, false,
            [](SFileId, SFileId, SFileId) { return std::string(); }, ofIncomplete(1), "copy of incomplete"},
        // A snapshot of the file put back with its attributes (cp -a, rsync -X) brings back a mark no later than the
        // one the copy saw: the copy holds newer contents than the snapshot, and is never told as older.
        {"a snapshot put back, older than the copy", 0644, false,
            [](SFileId self, SFileId, SFileId) { return wholeMark("00000000000000b2", self, 1); },
            [](SFileId self) { return wholeMark("00000000000000a1", self, 2); }, "restorable"},
        {"a snapshot put back, as old as the copy's", 0644, false,
            [](SFileId self, SFileId, SFileId) { return wholeMark("00000000000000b2", self, 2); },
            [](SFileId self) { return wholeMark("00000000000000a1", self, 2); }, "restorable"},
        {"a snapshot put back over a copy of an incomplete file", 0644, false,
            [](SFileId self, SFileId, SFileId) { return wholeMark("00000000000000b2", self, 1); }, ofIncomplete(1),
            "copy of incomplete"},
        {"written whole since, the copy's record in an earlier version's words", 0644, false, wholeSince,
            recorded("whole 00000000000000a1 1 2"), "restorable"},
        {"made of an incomplete file, as an earlier version said", 0644, false,
            [](SFileId, SFileId, SFileId) { return std::string(); },
            recorded("rewriting 00000000000000d4 /elsewhere/x"), "restorable"},
        // A mark that another file carried when the copy was made (copied to this one) says nothing of this file:
        // neither its number nor its word counts.
        {"written whole since, the copy's record another file's with a greater number", 0644, false, wholeSince,
            recorded(wholeMark("00000000000000a1", {1, 2}, std::uint64_t(1) << 63)), "older"},
        {"made while another file's mark said incomplete", 0644, false,
            [](SFileId, SFileId, SFileId) { return std::string(); },
            recorded(rewritingMark("00000000000000d4", {1, 2}, {3, 4}, 1)), "restorable"},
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
        backupOf(folder + "/" + kCopy, idOf(out), "00000000000000c3", c.before(idOf(out)));
        ASSERT_EQ(::chmod(out.c_str(), c.mode), 0);
        std::vector<std::string> const others
            = c.othersFile ? std::vector<std::string>{out} : std::vector<std::string>{};
        EXPECT_EQ(as([&] { return kinds(out); }, others), std::string(kCopy) + " " + c.told + ";");
    }
}

// The copy of what an incomplete output held before is found by the token its contents mark records, among the
// copies in the output's folder, beside another name of the file too; not a copy with another token, one made of
// another file, a link under a backup name, or another user's file. Where the mark says that the copy lies in another
// folder, the look says so without naming one, as long as the copy stands there: it looks for it through the path the
// mark records, where that path still leads to that folder, and can tell only elsewhere that it is gone.
// Where a case's mark says the copy lies: in the output's folder; in another folder, without its path (as an earlier
// version wrote it); in "<folder>-far", which holds a third name of the file, by its path; or in that folder, moved
// away since and another one made at its path.
enum class EMarkedFolder
{
    Own,
    Unrecorded,
    Far,
    FarMoved,
};

TEST_P(MarkedSideFiles, TheEarlierCopyIsFoundByItsTokenInTheFolder)
{
    constexpr char kToken[] = "00000000000000e5";
    struct SCase
    {
        char const* what;
        // Makes the candidate beside "other", a second name of the output, in folder (or in its far folder).
        std::function<void(std::string const& folder, SFileId output)> make;
        // Where the mark says the copy lies.
        EMarkedFolder marked;
        bool othersCopy;
        char const* told;
    };
    auto const far = [&](std::string const& folder, SFileId output) {
        backupOf(folder + "-far/far.quorvane-backup-Earlier1", output, kToken, "");
    };
    auto const nothing = [](std::string const&, SFileId) {};
    std::string const candidate = "other.quorvane-backup-Earlier1";
    SCase const cases[] = {
        {"the copy",
            [&](std::string const& folder, SFileId output) { backupOf(folder + "/" + candidate, output, kToken, ""); },
            EMarkedFolder::Own, false, "other.quorvane-backup-Earlier1 incomplete;"},
        // A killed rename (a link and an unlink where the file system has no rename that refuses to replace) left
        // the copy's partial name as its second link.
        {"the copy, with its partial name left as a second link",
            [&](std::string const& folder, SFileId output) {
                backupOf(folder + "/" + candidate, output, kToken, "");
                fs::create_hard_link(path(folder + "/" + candidate), path(folder + "/other.quorvane-partial-Earlier1"));
            },
            EMarkedFolder::Own, false, "other.quorvane-backup-Earlier1 incomplete;"},
        {"a copy with another token",
            [&](std::string const& folder, SFileId output) {
                backupOf(folder + "/" + candidate, output, "00000000000000f6", "");
            },
            EMarkedFolder::Own, false, ""},
        {"a copy of another file",
            [&](std::string const& folder, SFileId) {
                backupOf(folder + "/" + candidate, idOf(write(folder + "/another", {7})), kToken, "");
            },
            EMarkedFolder::Own, false, ""},
        {"a link to the copy",
            [&](std::string const& folder, SFileId output) {
                backupOf(folder + "/elsewhere", output, kToken, "");
                fs::create_symlink("elsewhere", path(folder + "/" + candidate));
            },
            EMarkedFolder::Own, false, ""},
        {"another user's copy",
            [&](std::string const& folder, SFileId output) { backupOf(folder + "/" + candidate, output, kToken, ""); },
            EMarkedFolder::Own, true, ""},
        {"the copy in another folder, its path not recorded", nothing, EMarkedFolder::Unrecorded, false,
            "incomplete elsewhere;"},
        {"the copy in another folder", far, EMarkedFolder::Far, false, "incomplete elsewhere;"},
        {"gone from another folder", nothing, EMarkedFolder::Far, false, ""},
        {"a copy with another token in another folder",
            [&](std::string const& folder, SFileId output) {
                backupOf(folder + "-far/far.quorvane-backup-Earlier1", output, "00000000000000f6", "");
            },
            EMarkedFolder::Far, false, ""},
        // The path leads to another folder now (the far one was moved away): whether the copy stands is not known.
        {"another folder at the recorded path", nothing, EMarkedFolder::FarMoved, false, "incomplete elsewhere;"},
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
        mark(out, thisapp::internal::kContentsMark, rewritingMark(kToken, idOf(out), copyFolder, 1, folderPath));
        std::vector<std::string> const others
            = c.othersCopy ? std::vector<std::string>{path(folder + "/" + candidate)} : std::vector<std::string>{};
        EXPECT_EQ(as([&] { return kinds(out); }, others), c.told);
    }
}

} // namespace
