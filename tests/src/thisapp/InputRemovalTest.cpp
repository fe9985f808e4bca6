// The removal of an encryption's input from the last look at both files to the deletion: no program may change
// either file unseen in that moment, a program that holds either under a write lease is a writer, and a file that
// could not be watched keeps the input. Played by the superuser and by an ordinary user alike where who runs it
// matters (an ordinary user may take leases on their own files only).
#include "io/UniqueFd.h"
#include "thisapp/FileHelpers.h"
#include "thisapp/InputRead.h"
#include "thisapp/JobDriver.h"
#include "thisapp/OutputHooks.h"
#include "thisapp/OutputWritten.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BindfsMount.h"
#include "ForkedChild.h"
#include "RemovalTestFiles.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

using thisapp::ERemoval;

// A user of its own for taking every inotify instance a user may have: no other test's user is left without a watch.
constexpr uid_t kWatchlessUid = 65532;

using removaltest::contentsOf;
using removaltest::encryptInto;
using removaltest::g_leaseBroken;
using removaltest::kInputBytes;
using removaltest::kOutputBytes;
using removaltest::noteLeaseBroken;
using removaltest::SJobFiles;
using removaltest::writeFile;

// Writes "EDIT" over the start of the file, in place, as another program that edits it.
bool editStart(std::string const& path)
{
    nimbral::io::CUniqueFd const file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    return file.valid() && ::pwrite(file.get(), "EDIT", 4, 0) == 4;
}

std::string said(ERemoval outcome)
{
    return std::to_string(int(outcome));
}

class InputRemoval : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Searchable by the ordinary user, who gets a folder of their own in it.
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    }

    // A new folder for one case, owned by the user who plays it.
    std::string folderFor(std::string const& name, uid_t owner)
    {
        std::string const folder = QFile::encodeName(m_dir.path()).toStdString() + "/" + name;
        EXPECT_EQ(::mkdir(folder.c_str(), 0755), 0);
        EXPECT_EQ(::chown(folder.c_str(), owner, owner), 0);
        return folder;
    }

public:
    // Runs play in a child as the superuser or, where ordinary, as an ordinary user; its text.
    static std::string playedBy(bool ordinary, std::function<std::string()> const& play)
    {
        qvtest::SChildAnswer const answer = ordinary
            ? qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, play, std::chrono::seconds(30))
            : qvtest::runInChild(play, std::chrono::seconds(30));
        if (!answer.finished)
            return "the child did not end";
        if (WIFSIGNALED(answer.status))
            return "the child was ended by signal " + std::to_string(WTERMSIG(answer.status));
        return answer.text;
    }

protected:
    QTemporaryDir m_dir;
};

// Opens path for writing in a child, as another program: waiting for a lease where one is held (or refused at once
// where wait is false), then writes "EDIT" over its start. The child's end status: 0 written, 2 refused by a lease.
pid_t startWriter(std::string const& path, bool wait)
{
    return qvtest::startChild([path, wait] {
        int const fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (wait ? 0 : O_NONBLOCK));
        if (fd < 0)
            return errno == EWOULDBLOCK ? 2 : 3;
        return ::pwrite(fd, "EDIT", 4, 0) == 4 ? 0 : 4;
    });
}

// At the moment between the last look and the deletion another program asks to write the input or the output:
// waiting for the removal's lease, or refused at once by it. The input is kept, its words say which file, the writer's
// write lands after the removal (in the input that was kept), and a refused open ends nobody (the lease's signal is
// one the process ignores). A program that only reads the input then lets it go, and so does no program at all.
TEST_F(InputRemoval, AProgramAskingToWriteEitherFileAtTheDeletionKeepsTheInput)
{
    const struct
    {
        char const* name;
        // "input" or "output": the file the writer asks for; "reader": a program reads the input.
        char const* file;
        bool wait;
        ERemoval outcome;
        // The writer's end status (-1: no writer).
        int writer;
    } cases[] = {
        {"nobody", "", true, ERemoval::RemovedFile, -1},
        {"a reader of the input", "reader", true, ERemoval::RemovedFile, -1},
        {"a writer of the input that waits", "input", true, ERemoval::KeptHeldForWriting, 0},
        {"a writer of the input that does not wait", "input", false, ERemoval::KeptHeldForWriting, 2},
        {"a writer of the output that waits", "output", true, ERemoval::KeptOutputHeldForWriting, 0},
        {"a writer of the output that does not wait", "output", false, ERemoval::KeptOutputHeldForWriting, 2},
    };
    for (bool const ordinary : {false, true}) {
        for (auto const& c : cases) {
            std::string const name = std::string(ordinary ? "an ordinary user, " : "the superuser, ") + c.name;
            SCOPED_TRACE(name);
            std::string const folder = folderFor(
                std::to_string(&c - cases) + (ordinary ? "u" : "r"), ordinary ? qvtest::kUnprivilegedUid : 0);
            std::string const file = c.file;
            std::string const answer = playedBy(ordinary, [&] {
                SJobFiles files;
                std::string const made = files.make(folder);
                if (!made.empty())
                    return made;
                std::signal(SIGURG, noteLeaseBroken);
                pid_t writer = -1;
                thisapp::SRemovalHooks hooks;
                hooks.afterLastLook = [&] {
                    if (file == "reader") {
                        std::string const read = contentsOf(files.input);
                        (void)read;
                        return;
                    }
                    if (file.empty())
                        return;
                    writer = startWriter(file == "input" ? files.input : files.output, c.wait);
                    // Until the writer has asked (the lease's signal) or, with nothing to wait for, written.
                    int status = 0;
                    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                    while (!g_leaseBroken && std::chrono::steady_clock::now() < end
                        && ::waitpid(writer, &status, WNOHANG) == 0)
                        ::usleep(1000);
                };
                std::string text = said(files.remove(&hooks));
                int status = 0;
                if (writer > 0) {
                    text += qvtest::awaitChild(writer, std::chrono::seconds(10), status) && WIFEXITED(status)
                        ? " writer " + std::to_string(WEXITSTATUS(status))
                        : " writer hung";
                }
                return text + " input " + contentsOf(files.input) + " output " + contentsOf(files.output);
            });

            std::string expected = said(c.outcome);
            if (c.writer >= 0)
                expected += " writer " + std::to_string(c.writer);
            std::string const edited = c.writer == 0 ? "EDIT" : "";
            std::string const input = c.outcome == ERemoval::RemovedFile ? "gone" : kInputBytes;
            expected += " input " + (file == "input" ? edited + input.substr(edited.size()) : input) + " output "
                + (file == "output" ? edited + std::string(kOutputBytes).substr(edited.size()) : kOutputBytes);
            EXPECT_EQ(answer, expected);
        }
    }
}

// What needs no write is not held off by a lease: another file renamed over the input, or the output's mode changed,
// between the last look and the deletion keeps the input, and the file renamed over it stays.
TEST_F(InputRemoval, AChangeWithoutAWriteAtTheDeletionKeepsTheInput)
{
    for (bool const ofOutput : {false, true}) {
        SCOPED_TRACE(ofOutput ? "the output's mode changed" : "another file renamed over the input");
        SJobFiles files;
        ASSERT_EQ(files.make(folderFor(ofOutput ? "mode" : "rename", 0)), "");
        thisapp::SRemovalHooks hooks;
        hooks.afterLastLook = [&] {
            if (ofOutput) {
                ASSERT_EQ(::chmod(files.output.c_str(), 0600), 0);
            } else {
                ASSERT_TRUE(writeFile(files.input + ".new", "new text"));
                ASSERT_EQ(::rename((files.input + ".new").c_str(), files.input.c_str()), 0);
            }
        };

        EXPECT_EQ(files.remove(&hooks), ofOutput ? ERemoval::KeptOutputChanged : ERemoval::KeptChanged);
        EXPECT_EQ(contentsOf(files.input), ofOutput ? kInputBytes : "new text");
    }
}

// A program that holds the input or the output under a write lease (as a file server does for its clients) holds it
// open for writing: the removal's open for a lease is refused at once, and that keeps the input.
TEST_F(InputRemoval, AWriteLeaseOnEitherFileKeepsTheInput)
{
    for (bool const ordinary : {false, true}) {
        for (bool const ofOutput : {false, true}) {
            std::string const name = std::string(ordinary ? "an ordinary user, " : "the superuser, ")
                + (ofOutput ? "the output" : "the input");
            SCOPED_TRACE(name);
            std::string const folder
                = folderFor(std::string(ofOutput ? "o" : "i") + (ordinary ? "u" : "r"), ordinary ? 65534 : 0);
            std::string const answer = playedBy(ordinary, [&] {
                SJobFiles files;
                std::string const made = files.make(folder);
                if (!made.empty())
                    return made;
                std::string const leased = ofOutput ? files.output : files.input;
                // It never lets go when asked: the kernel takes the lease away after its break time.
                pid_t const holder = qvtest::startHolder([&] {
                    std::signal(SIGIO, SIG_IGN);
                    int const fd = ::open(leased.c_str(), O_RDWR | O_CLOEXEC);
                    return fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
                });
                if (holder < 0)
                    return std::string("no write lease");
                std::string const text = said(files.remove());
                qvtest::killChild(holder);
                // Read once the holder is gone: any open waits for a write lease.
                return text + " input " + contentsOf(files.input);
            });

            EXPECT_EQ(answer,
                said(ofOutput ? ERemoval::KeptOutputHeldForWriting : ERemoval::KeptHeldForWriting) + " input "
                    + kInputBytes);
        }
    }
}

// A lease that cannot be had for another reason than a writer (another user's file, which only its owner may lease)
// leaves the decision to the looks: an ordinary user removing the superuser's unchanged input in a folder they may
// write removes it.
TEST_F(InputRemoval, ALeaseRefusedToAnotherUserLeavesItToTheLooks)
{
    std::string const folder = folderFor("shared", 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    SJobFiles files;
    ASSERT_EQ(files.make(folder), "");
    ASSERT_EQ(::chown(files.output.c_str(), qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid), 0);
    struct stat info = {};
    ASSERT_EQ(::stat(files.output.c_str(), &info), 0);
    files.written.state = thisapp::SFileState::of(info);
    files.written.watch.reset();

    std::string const answer = playedBy(true, [&] {
        nimbral::io::CUniqueFd const output(::open(files.output.c_str(), O_RDONLY | O_CLOEXEC));
        files.written.watch = thisapp::CFileWatch::onOpenFile(output.get());
        std::string const text = said(files.remove());
        return text + " input " + contentsOf(files.input);
    });

    EXPECT_EQ(answer, said(ERemoval::RemovedFile) + " input gone");
}

// An input its owner may not write (nor, where only the superuser could, read) is given read and write for its owner
// by the removal only once the last checks are done, just before the deletion: that mode change is the removal's own,
// not a change that keeps the input. Played by the superuser and by an ordinary user.
TEST_F(InputRemoval, AReadOnlyInputIsDeletedAfterAnEncryption)
{
    const struct
    {
        mode_t mode;
        char const* name;
    } modes[] = {{0444, "0444"}, {0400, "0400"}};
    for (bool const ordinary : {false, true}) {
        for (auto const& m : modes) {
            SCOPED_TRACE(std::string(ordinary ? "an ordinary user, mode " : "the superuser, mode ") + m.name);
            std::string const folder = folderFor(
                std::string("readonly") + m.name + (ordinary ? "u" : "r"), ordinary ? qvtest::kUnprivilegedUid : 0);
            std::string const answer = playedBy(ordinary, [&] {
                SJobFiles files;
                std::string const made = encryptInto(folder, files, m.mode);
                if (!made.empty())
                    return made;
                std::string const text = said(files.remove());
                return text + " input " + contentsOf(files.input);
            });

            EXPECT_EQ(answer, said(ERemoval::RemovedFile) + " input gone");
        }
    }
}

// An open's system call: openat, or open where the system still has it.
bool isOpenCall(long number)
{
#ifdef SYS_open
    if (number == SYS_open)
        return true;
#endif
    return number == SYS_openat;
}

// True once the child waits in an open, within the deadline: its system call, read from /proc, is an open while it
// sleeps (an open of a FIFO for writing sleeps until a reader comes).
bool waitsInOpen(pid_t child, std::chrono::milliseconds deadline)
{
    std::string const path = "/proc/" + std::to_string(child) + "/syscall";
    auto const end = std::chrono::steady_clock::now() + deadline;
    do {
        std::ifstream call(path);
        long number = -1;
        if (call >> number && isOpenCall(number))
            return true;
        ::usleep(1000);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// Anything but a regular file at either name is never opened by the removal: a FIFO there would let a writer waiting
// on it go on (and a device might be acted on). The input is kept, and the writer still waits.
TEST_F(InputRemoval, AFifoAtEitherNameIsNeverOpened)
{
    for (bool const ofOutput : {false, true}) {
        SCOPED_TRACE(ofOutput ? "a FIFO at the output's name" : "a FIFO at the input's name");
        SJobFiles files;
        ASSERT_EQ(files.make(folderFor(ofOutput ? "fifo-output" : "fifo-input", 0)), "");
        std::string const fifo = ofOutput ? files.output : files.input;
        ASSERT_EQ(::unlink(fifo.c_str()), 0);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Its open waits for a reader: the removal runs only once the writer waits there, or an open of the FIFO
        // would find no writer to let go on.
        pid_t const writer
            = qvtest::startChild([fifo] { return ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC) >= 0 ? 0 : 1; });
        ASSERT_GT(writer, 0);
        if (!waitsInOpen(writer, std::chrono::seconds(10))) {
            qvtest::killChild(writer);
            FAIL() << "the writer never came to wait in its open";
        }

        EXPECT_EQ(files.remove(), ofOutput ? ERemoval::KeptOutputChanged : ERemoval::KeptChanged);
        // A writer let go ends at once; one still waiting is killed at the deadline.
        int status = 0;
        EXPECT_FALSE(qvtest::awaitChild(writer, std::chrono::milliseconds(500), status)) << "the FIFO was opened";
    }
}

// Without a watch on either file nothing would see a write that leaves every time as it was (within the second, where
// times count whole seconds): the input is kept, and the words say why.
TEST_F(InputRemoval, AFileThatCouldNotBeWatchedKeepsTheInput)
{
    const struct
    {
        char const* name;
        bool inputWatched;
        bool outputWatched;
    } cases[] = {
        {"no watch on the input", false, true},
        {"no watch on the output", true, false},
        {"no watch on either", false, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SJobFiles files;
        ASSERT_EQ(files.make(folderFor(c.name, 0), c.inputWatched, c.outputWatched), "");

        EXPECT_EQ(files.remove(), ERemoval::KeptNotWatched);
        EXPECT_EQ(contentsOf(files.input), kInputBytes);
    }
}

// The same where the user's inotify instances are all in use, as on a busy desktop: taken by another process of the
// same user, a user of its own so that no other test is left without a watch.
TEST_F(InputRemoval, AUserWithoutInotifyInstancesLeftKeepsTheInput)
{
    ASSERT_TRUE(qvtest::canSwitchUser()) << "the instances are another user's, which only the superuser can play";
    std::string const folder = folderFor("watchless", kWatchlessUid);
    std::string const answer = qvtest::runAsUser(kWatchlessUid, kWatchlessUid, [&] {
        pid_t const taker = qvtest::startHolder([] {
            for (int taken = 0; taken < 100000; ++taken) {
                if (::inotify_init1(IN_CLOEXEC) < 0)
                    return errno == EMFILE;
            }
            return false;
        });
        if (taker < 0)
            return std::string("the instances could not all be taken");
        SJobFiles files;
        std::string made = files.make(folder, false, false);
        nimbral::io::CUniqueFd const reading(::open(files.input.c_str(), O_RDONLY | O_CLOEXEC));
        if (thisapp::CFileWatch::onOpenFile(reading.get()))
            made += "a watch was had";
        std::string const text = made + said(files.remove());
        qvtest::killChild(taker);
        return text + " input " + contentsOf(files.input);
    }).text;

    EXPECT_EQ(answer, said(ERemoval::KeptNotWatched) + " input " + kInputBytes);
}

// Starts another program that, the moment the name appears in the folder below (below the mount, through an inotify
// watch on it), opens the file of that name in the folder mounted (through the mount) and writes 16 bytes over its
// start. Its id once it watches (its end status 0 once it wrote), or -1.
pid_t startWriterAtAppearance(std::string const& below, std::string const& mounted, std::string const& name)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    pid_t const writer = qvtest::startChild([&] {
        ::close(ready[0]);
        nimbral::io::CUniqueFd const events(::inotify_init1(IN_CLOEXEC));
        if (!events.valid() || ::inotify_add_watch(events.get(), below.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
            return 3;
        if (::write(ready[1], "r", 1) != 1)
            return 3;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            ssize_t const got = ::read(events.get(), buffer, sizeof buffer);
            if (got <= 0)
                return 4;
            for (ssize_t at = 0; at < got;) {
                auto const* event = reinterpret_cast<inotify_event const*>(buffer + at);
                if (event->len > 0 && name == event->name) {
                    nimbral::io::CUniqueFd const file(::open((mounted + "/" + name).c_str(), O_WRONLY | O_CLOEXEC));
                    return file.valid() && ::pwrite(file.get(), "another program.", 16, 0) == 16 ? 0 : 5;
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    });
    ::close(ready[1]);
    char said = 0;
    bool const watching = writer > 0 && ::read(ready[0], &said, 1) == 1;
    ::close(ready[0]);
    if (writer > 0 && !watching) {
        qvtest::killChild(writer);
        return -1;
    }
    return writer;
}

// The folder of a job whose output another program writes into before the job names it (writeIntoUnnamedOutput).
std::string g_unnamedOutputFolder;

// Another program writes 16 bytes over the start of the job's output, once the job has written it all and before it
// names it: through the temporary name the job writes it under, in g_unnamedOutputFolder.
void writeIntoUnnamedOutput()
{
    DIR* const folder = ::opendir(g_unnamedOutputFolder.c_str());
    if (folder == nullptr)
        return;
    while (dirent const* entry = ::readdir(folder)) {
        if (std::string(entry->d_name).find(".quorvane-partial-") == std::string::npos)
            continue;
        nimbral::io::CUniqueFd const file(
            ::open((g_unnamedOutputFolder + "/" + entry->d_name).c_str(), O_WRONLY | O_CLOEXEC));
        if (file.valid())
            (void)::pwrite(file.get(), "another program.", 16, 0);
    }
    ::closedir(folder);
}

// What another program does to the input or the output of a job on a FUSE mount, in the rows below.
struct SFuseRow
{
    char const* name;
    // "input", "output": written over its start after the job (while the question is asked); "opened": the output
    // opened for writing and closed, nothing written, after the job; "appearing": the output written the moment its
    // name appears; "unnamed": the output written between the job's last write and its naming; "": nothing.
    char const* act;
    ERemoval outcome;
    // What is at the input's name afterwards.
    char const* input;
};

SFuseRow const kFuseRows[] = {
    {"nothing done", "", ERemoval::RemovedFile, "gone"},
    {"the input written", "input", ERemoval::KeptChanged, "EDITn text"},
    {"the output written", "output", ERemoval::KeptOutputChanged, "plain text"},
    {"the output opened for writing, nothing written", "opened", ERemoval::KeptOutputOpenedForWriting, "plain text"},
    {"the output written the moment its name appears", "appearing", ERemoval::KeptOutputChanged, "plain text"},
    {"the output written before the job names it", "unnamed", ERemoval::KeptOutputChanged, "plain text"},
};

// One row played by the job's user in a folder of the mount (mounted; below: the same folder below the mount): the
// outcome of the removal and what is at the input's name afterwards.
std::string playedOnFuse(SFuseRow const& row, std::string const& below, std::string const& mounted)
{
    std::string const act = row.act;
    pid_t const writer = act == "appearing" ? startWriterAtAppearance(below, mounted, "out.enc") : 0;
    if (writer < 0)
        return "no writer";
    thisapp::internal::SOutputHooks hooks;
    if (act == "unnamed") {
        g_unnamedOutputFolder = mounted;
        hooks.beforeCommit = writeIntoUnnamedOutput;
    }
    SJobFiles files;
    std::string const made = encryptInto(mounted, files, 0644, &hooks);
    int status = -1;
    if (writer > 0 && !qvtest::awaitChild(writer, std::chrono::seconds(10), status))
        qvtest::killChild(writer);
    if (!made.empty())
        return made;
    if (writer > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return "the writer did not write (status " + std::to_string(status) + ")";
    if ((act == "input" || act == "output") && !editStart(act == "input" ? files.input : files.output))
        return std::string("not edited");
    if (act == "opened") {
        nimbral::io::CUniqueFd const opened(::open(files.output.c_str(), O_WRONLY | O_CLOEXEC));
        if (!opened.valid())
            return std::string("not opened");
    }
    std::string const removed = said(files.remove());
    return removed + " input " + contentsOf(files.input);
}

// On a FUSE pass-through mount (bindfs, made with libfuse as sshfs, rclone and the desktops' network folders are) the
// file system refuses a rename that does not replace, so the job names its output by a link and an unlink while it
// holds the file, and libfuse keeps the unlinked name, hidden, until the job's close: that close is the job's own, and
// must not count as another program's change of the output. libfuse also gives the output's name a node of its own,
// which a watch on the job's own descriptor does not hear. A plain input goes; an input, or an output, that another
// program writes, or opens for writing, after the job or the moment the output's name appears keeps it, and the words
// say which, also where the file system's times count whole seconds and such a write moves none. Played by the
// superuser and by an ordinary user. wholeSecondImage: bindfs over such a file system, made in that file; empty: over
// the test's own folder.
void removalsOnFuse(QTemporaryDir const& dir, std::string const& wholeSecondImage)
{
    auto const rowName = [](bool ordinary, char const* name) {
        return std::string(ordinary ? "an ordinary user, " : "the superuser, ") + name + ": ";
    };
    qvtest::SBindfsFolders const folders = qvtest::makeBindfsFolders(QFile::encodeName(dir.path()).toStdString());
    ASSERT_FALSE(folders.source.empty());
    std::string const& source = folders.source;
    std::string const& mounted = folders.mountPoint;
    std::string expected;
    for (bool const ordinary : {false, true}) {
        for (SFuseRow const& row : kFuseRows)
            expected += rowName(ordinary, row.name) + said(row.outcome) + " input " + row.input + "\n";
    }

    std::string refused;
    std::string const answer = qvtest::inBindfsMount(
        source, mounted,
        [&] {
            std::string text;
            for (bool const ordinary : {false, true}) {
                for (SFuseRow const& row : kFuseRows) {
                    std::string const folder = "/" + std::to_string(&row - kFuseRows) + (ordinary ? "u" : "r");
                    uid_t const owner = ordinary ? qvtest::kUnprivilegedUid : 0;
                    if (::mkdir((source + folder).c_str(), 0755) != 0
                        || ::chown((source + folder).c_str(), owner, owner) != 0)
                        return rowName(ordinary, row.name) + "no folder";
                    text += rowName(ordinary, row.name) + InputRemoval::playedBy(ordinary, [&] {
                        return playedOnFuse(row, source + folder, mounted + folder);
                    }) + "\n";
                }
            }
            return text;
        },
        refused, wholeSecondImage);
    if (!refused.empty())
        GTEST_SKIP() << "no bindfs mount here: " << refused;

    EXPECT_EQ(answer, expected);
}

TEST_F(InputRemoval, OnAFusePassThroughMountOnlyAnotherProgramsChangeKeepsTheInput)
{
    removalsOnFuse(m_dir, {});
}

TEST_F(InputRemoval, OnAFusePassThroughMountOverWholeSecondTimesOnlyAnotherProgramsChangeKeepsTheInput)
{
    removalsOnFuse(m_dir, QFile::encodeName(m_dir.path()).toStdString() + "/whole-seconds.img");
}

// A file at the output's name that is like the one the job left in all but its file number is not known to be the
// output: a FUSE file system without use_ino numbers a file anew under each of its names (the output's name, given by
// a link, is another number than the file the job wrote), and a copy that kept the size and times looks the same. The
// input is kept, and told so, not as an output that was changed; a file that differs in more is a changed output.
TEST_F(InputRemoval, AnOutputWithAnotherFileNumberIsToldAsAnotherFile)
{
    const struct
    {
        char const* name;
        // "numbered": the record holds another number than the output's; "copy": a copy of the output with its times
        // renamed over it; "other": another file renamed over it.
        char const* change;
        ERemoval outcome;
    } cases[] = {
        {"the output numbered anew", "numbered", ERemoval::KeptOutputOtherFile},
        {"a copy that kept its times renamed over the output", "copy", ERemoval::KeptOutputOtherFile},
        {"another file renamed over the output", "other", ERemoval::KeptOutputChanged},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SJobFiles files;
        ASSERT_EQ(files.make(folderFor(c.change, 0)), "");
        std::string const change = c.change;
        if (change == "numbered") {
            files.written.state.id.inode += 1000000;
        } else {
            std::string const copy = files.output + ".copy";
            ASSERT_TRUE(writeFile(copy, change == "copy" ? kOutputBytes : "another output"));
            struct stat info = {};
            ASSERT_EQ(::stat(files.output.c_str(), &info), 0);
            timespec const times[2] = {info.st_atim, info.st_mtim};
            ASSERT_EQ(::utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
            ASSERT_EQ(::rename(copy.c_str(), files.output.c_str()), 0);
        }

        EXPECT_EQ(said(files.remove()), said(c.outcome));
        EXPECT_EQ(contentsOf(files.input), kInputBytes);
    }
}

} // namespace
