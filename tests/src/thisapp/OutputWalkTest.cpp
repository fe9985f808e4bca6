// Two users sharing a sticky folder that everyone may write: nothing the other one plants on the way to the output,
// or at it while the job opens it, receives a byte. And what is decided by descriptor alone: folders the output may
// use although they cannot be listed, FIFOs whose reader the check leaves alone, attributes without /proc.

#include "ForkedChild.h"
#include "JobDriverFixture.h"
#include "MkdirMoment.h"
#include "OwnNamespaces.h"
#include "PrivateMount.h"

#include "thisapp/OutputPath.h"
#include "thisapp/WriteSignals.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace jobtest;

Result2 refusedAsShared()
{
    return fail(219, {3, EACCES});
}

// Who runs the job: the superuser, or an ordinary user.
std::string runnerName(bool ordinary)
{
    return ordinary ? "as_an_ordinary_user" : "as_root";
}

class OutputWalk : public JobDriver
{
protected:
    void TearDown() override
    {
        useHooks({});
        JobDriver::TearDown();
    }

    // The test's folder for an ordinary user to work in (the input readable), with a sticky folder "shared" in it
    // that everyone may write and that belongs to neither user, as /tmp does.
    std::string sharedFolder()
    {
        giveTo(m_dir, qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid);
        fs::permissions(m_dir, fs::perms(0755));
        EXPECT_EQ(::mkdir(path("shared").c_str(), 0777), 0);
        EXPECT_EQ(::chmod(path("shared").c_str(), 01777), 0);
        return path("shared");
    }

    // Runs fn as the superuser (this process) or, in a forked child, as the ordinary user.
    static std::string runAs(bool ordinary, std::function<std::string()> const& fn)
    {
        if (!ordinary)
            return fn();
        qvtest::SChildAnswer const answer = qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, fn);
        return answer.finished ? answer.text : "the child did not finish: " + answer.text;
    }
};

// Another user's process that acts while the job waits at one of its moments (a test hook): the hook lets it go
// through the go pipe and waits on the done pipe until it has acted. The child reads m_go[0] and writes m_done[1].
class CActingChild
{
public:
    CActingChild(CActingChild const&) = delete;
    CActingChild& operator=(CActingChild const&) = delete;

    ~CActingChild()
    {
        for (int fd : {m_go[1], m_done[0]})
            ::close(fd);
        if (m_child > 0)
            ::waitpid(m_child, nullptr, 0);
    }

protected:
    CActingChild() = default;

    // Forks the child, which runs body (its answer is the child's exit code) with its own ends of the two pipes.
    void startChild(std::function<int()> body)
    {
        ASSERT_EQ(::pipe(m_go), 0);
        ASSERT_EQ(::pipe(m_done), 0);
        g_go = m_go[1];
        g_done = m_done[0];
        m_child = qvtest::startChild([this, body] {
            ::close(m_go[1]);
            ::close(m_done[0]);
            return body();
        });
        ASSERT_GE(m_child, 0);
        ::close(m_go[0]);
        ::close(m_done[1]);
    }

    // In the job's process, at the hook: lets the child act and waits until it has.
    static void letItAct()
    {
        char mark = 'g';
        (void)::write(g_go, &mark, 1);
        (void)::read(g_done, &mark, 1);
    }

    int m_go[2] = {-1, -1};
    int m_done[2] = {-1, -1};

private:
    static inline int g_go = -1;
    static inline int g_done = -1;
    pid_t m_child = -1;
};

// The other user's process: when the job holds the output's folder (the test hook), it plants a file or a FIFO that
// anyone may write at the output's name, and once the job is over it tells how many bytes reached it.
class CPlanter : public CActingChild
{
public:
    CPlanter(std::string at, bool fifo)
        : m_at(std::move(at))
        , m_fifo(fifo)
    { }

    void start()
    {
        startChild([this] { return plant(); });
        JobDriver::useHooks({false, nullptr, nullptr, nullptr, letItAct});
    }

    // After the job: the bytes that reached what was planted, or "-" when nothing was planted.
    std::string received()
    {
        ::close(std::exchange(m_go[1], -1));
        std::string text;
        char buffer[64];
        for (ssize_t got; (got = ::read(m_done[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

private:
    int plant()
    {
        char mark = 0;
        if (::read(m_go[0], &mark, 1) != 1 || !qvtest::becomeUser(qvtest::kOtherUid, qvtest::kOtherGid))
            return report("-");
        int reader = -1;
        if (m_fifo) {
            ::mkfifo(m_at.c_str(), 0666);
            ::chmod(m_at.c_str(), 0666);
            // Open for reading, so that a job that opened the FIFO could stream into it.
            reader = ::open(m_at.c_str(), O_RDONLY | O_NONBLOCK);
        } else {
            int const fd = ::open(m_at.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            ::fchmod(fd, 0666);
            ::close(fd);
        }
        (void)::write(m_done[1], &mark, 1);
        long const count = drainUntilTheEnd(reader);
        return report(std::to_string(m_fifo ? count : sizeOf(m_at)));
    }

    // Waits for the end of the job, when the test closes its end of the go pipe, meanwhile reading what reaches the
    // FIFO (reader, or -1 for a file): a job writing into it never waits for room.
    long drainUntilTheEnd(int reader)
    {
        long count = reader < 0 ? -1 : 0;
        pollfd ends[2] = {{m_go[0], POLLIN, 0}, {reader, POLLIN, 0}};
        char buffer[4096];
        for (;;) {
            ::poll(ends, 2, -1);
            if (ends[1].revents != 0) {
                ssize_t const got = ::read(reader, buffer, sizeof buffer);
                if (got > 0)
                    count += got;
                else if (got == 0)
                    ends[1].fd = -1;
            }
            if (ends[0].revents != 0 && ::read(m_go[0], buffer, 1) <= 0)
                return count;
        }
    }

    int report(std::string const& text)
    {
        return ::write(m_done[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1;
    }

    static long sizeOf(std::string const& at)
    {
        struct stat info
        {
        };
        return ::stat(at.c_str(), &info) == 0 ? long(info.st_size) : -1;
    }

    std::string const m_at;
    bool const m_fifo;
};

// What is planted (a FIFO or a file), and who runs the job.
class PlantedAtOpen : public OutputWalk, public testing::WithParamInterface<std::tuple<bool, bool>>
{
};

INSTANTIATE_TEST_SUITE_P(Planted, PlantedAtOpen, testing::Combine(testing::Bool(), testing::Bool()),
    [](testing::TestParamInfo<std::tuple<bool, bool>> const& info) {
        return std::string(std::get<0>(info.param) ? "fifo_" : "file_") + runnerName(std::get<1>(info.param));
    });

// The walk found nothing at the output; the other user plants there while the job opens the folder. The job judges
// what it finds, not what the walk saw: refused, and the planted entry receives nothing, whoever runs the job.
TEST_P(PlantedAtOpen, ReceivesNothing)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser to play two users";
    auto const [fifo, ordinary] = GetParam();
    std::string const in = write("plain", randomBytes(100000));
    std::string const out = sharedFolder() + "/out";
    CPlanter planter(out, fifo);
    planter.start();

    std::string const result = runAs(ordinary, [&] { return codes(encrypt(job(in, out))); });

    EXPECT_EQ(result, codes(refusedAsShared()));
    EXPECT_EQ(planter.received(), "0");
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, qvtest::kOtherUid);
    EXPECT_EQ(std::distance(fs::directory_iterator(path("shared")), fs::directory_iterator()), 1);
}

// The other user's folder, and their link to it in the shared folder: a link on the way to the output is judged as
// the output itself is, so neither their existing file nor a new name there is written.
TEST_F(OutputWalk, AnotherUsersFolderLinkInASharedFolderIsNotFollowed)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser to play two users";
    std::string const in = write("plain", randomBytes(1000));
    std::string const shared = sharedFolder();
    ASSERT_EQ(::mkdir(path("shared/bstuff").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(path("shared/bstuff").c_str(), 0777), 0);
    Bytes const theirs = randomBytes(100, 7);
    write("shared/bstuff/out.txt", theirs);
    ASSERT_EQ(::chmod(path("shared/bstuff/out.txt").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("bstuff", path("shared/work").c_str()), 0);
    giveTo(path("shared/bstuff"), qvtest::kOtherUid, qvtest::kOtherGid);
    giveTo(path("shared/work"), qvtest::kOtherUid, qvtest::kOtherGid);

    for (bool const ordinary : {false, true}) {
        SCOPED_TRACE(runnerName(ordinary));
        std::string const answer = runAs(ordinary, [&] {
            std::string text;
            for (char const* name : {"out.txt", "new.txt"}) {
                SEncryptData const data = job(in, shared + "/work/" + name);
                text += codes(thisapp::checkJobFiles(data)) + " " + codes(encrypt(data)) + ";";
            }
            return text;
        });
        std::string const refused = codes(refusedAsShared()) + " " + codes(refusedAsShared()) + ";";
        EXPECT_EQ(answer, refused + refused);
        EXPECT_EQ(read(path("shared/bstuff/out.txt")), theirs);
        EXPECT_FALSE(fs::exists(path("shared/bstuff/new.txt")));
    }
}

// The output's folder is missing when the job's walk looks, and the other user makes it in the shared folder before
// the job does: the job does not put its output in their folder.
TEST_F(OutputWalk, AFolderAnotherUserMadeSinceTheWalkIsNotUsed)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser to play two users";
    std::string const shared = sharedFolder();
    for (bool const ordinary : {false, true}) {
        SCOPED_TRACE(runnerName(ordinary));
        thisapp::internal::SOutputEnd end;
        ASSERT_FALSE(thisapp::internal::walkOutputPath(shared + "/new/out.txt", true, end).isSet());
        ASSERT_EQ(end.missing, std::vector<std::string>{"new"});
        qvtest::SChildAnswer const planted = qvtest::runAsUser(qvtest::kOtherUid, qvtest::kOtherGid,
            [&] { return std::to_string(::mkdir((shared + "/new").c_str(), 0777)); });
        ASSERT_EQ(planted.text, "0");
        // The forked child inherits the walk's descriptors, as the job's own later steps would hold them.
        std::string const answer = runAs(ordinary, [&] {
            thisapp::internal::CMadeFolders folders;
            Result const r = folders.makeFor(end);
            return std::to_string(r.category) + "/" + std::to_string(r.code);
        });
        EXPECT_EQ(answer, "5/219");
        fs::remove_all(shared + "/new");
    }
}

// The other user's process for a folder made for an output: at the n-th new folder (in the moment between making and
// opening it, MkdirMoment.h), it acts on the folder that everyone may write, as that user, and lets the making go on.
class CFolderSwapper : public CActingChild
{
public:
    CFolderSwapper(int atFolder, std::function<void()> act)
        : m_act(std::move(act))
    {
        g_calls = 0;
        g_at = atFolder;
    }

    void start()
    {
        startChild([this] {
            char mark = 0;
            if (::read(m_go[0], &mark, 1) == 1 && qvtest::becomeUser(qvtest::kOtherUid, qvtest::kOtherGid))
                m_act();
            return ::write(m_done[1], &mark, 1) == 1 ? 0 : 1;
        });
    }

    // Called in the making process after each folder it made.
    static void swapNow()
    {
        if (++g_calls == g_at)
            letItAct();
    }

private:
    static inline int g_calls = 0;
    static inline int g_at = 0;
    std::function<void()> const m_act;
};

// What the other user does to a folder made for an output, in a folder everyone may write without the sticky bit, and
// how the making ends.
struct SSwapCase
{
    char const* name;
    // The output below the shared folder.
    char const* output;
    // The new folder at which the other user acts (1: the first one made).
    int atFolder;
    // The other user's act, in the shared folder.
    void (*act)(std::string const& shared);
    // Whether the output is then kept: the folders made stay only then.
    bool kept;
    // The making's result as the log shows it.
    char const* expected;
    // The names in the shared folder afterwards, and the names in the other user's folder put at "d".
    std::vector<std::string> shared;
};

// Removes the new, empty folder and puts the other user's own, that everyone may write, in its place.
void swapFolder(std::string const& shared)
{
    ::rmdir((shared + "/d").c_str());
    ::mkdir((shared + "/d").c_str(), 0777);
    ::chmod((shared + "/d").c_str(), 02777);
}

// Moves the folder made (with the folder made in it) aside and puts the other user's own at its name.
void moveFolderAside(std::string const& shared)
{
    ::rename((shared + "/d").c_str(), (shared + "/aside").c_str());
    ::mkdir((shared + "/d").c_str(), 0777);
    ::chmod((shared + "/d").c_str(), 02777);
}

SSwapCase const kSwapCases[] = {
    // Swapped before it was opened: the folder opened is another user's in a shared folder, refused as such.
    {"swapped_before_the_open", "d/out.dec", 1, swapFolder, true, "5/219", {"d"}},
    // Swapped once the first folder was held and one was made below it; the output is then not kept: the folders made
    // are removed only where they still stand at their names, and the other user's folder is not taken for one made.
    {"moved_aside_then_not_kept", "d/e/out.dec", 2, moveFolderAside, false, "0/0", {"aside", "d"}},
};

// A failing case names itself, not its bytes.
void PrintTo(SSwapCase const& swap, std::ostream* out)
{
    *out << swap.name;
}

class SwappedMadeFolder : public OutputWalk, public testing::WithParamInterface<std::tuple<SSwapCase, bool>>
{
};

INSTANTIATE_TEST_SUITE_P(Swapped, SwappedMadeFolder, testing::Combine(testing::ValuesIn(kSwapCases), testing::Bool()),
    [](testing::TestParamInfo<std::tuple<SSwapCase, bool>> const& info) {
        return std::string(std::get<0>(info.param).name) + "_" + runnerName(std::get<1>(info.param));
    });

// A folder made for an output (createDirForFile's way), in root's folder that everyone may write (no sticky bit), is
// replaced by another user's between the making and the opening, or later: nothing is made in their folder, and it
// is never removed.
TEST_P(SwappedMadeFolder, TheOtherUsersFolderGetsNothingAndStays)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser to play two users";
    auto const [swap, ordinary] = GetParam();
    giveTo(m_dir, qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid);
    fs::permissions(m_dir, fs::perms(0755));
    std::string const shared = path("p777");
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    CFolderSwapper swapper(swap.atFolder, [&] { swap.act(shared); });
    swapper.start();

    std::string const result = runAs(ordinary, [&] {
        thisapp::internal::SOutputEnd end;
        Result r = thisapp::internal::walkOutputPath(shared + "/" + swap.output, true, end);
        thisapp::internal::CMadeFolders folders;
        qvtest::actAfterMkdir(CFolderSwapper::swapNow);
        if (r.isOk())
            r = folders.makeFor(end);
        qvtest::actAfterMkdir({});
        if (r.isOk() && swap.kept)
            folders.keep();
        return std::to_string(r.category) + "/" + std::to_string(r.code);
    });

    EXPECT_EQ(result, swap.expected);
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(shared))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, swap.shared);
    struct stat theirs
    {
    };
    ASSERT_EQ(::lstat((shared + "/d").c_str(), &theirs), 0);
    EXPECT_EQ(theirs.st_uid, qvtest::kOtherUid);
    EXPECT_TRUE(fs::is_empty(shared + "/d"));
    // The folder made and moved aside: the folder made in it is removed, and the folder itself where it now stands is
    // left, since its name no longer leads to it.
    if (fs::exists(shared + "/aside")) {
        EXPECT_TRUE(fs::is_empty(shared + "/aside"));
    }
}

// A folder the user may write and search but not list (a drop box) takes a new output, as a shell redirect would
// put one there.
TEST_F(OutputWalk, AFolderThatCannotBeListedTakesANewOutput)
{
    bool const dropping = qvtest::canSwitchUser();
    std::string const in = write("plain", randomBytes(1000));
    std::string const box = path("box");
    ASSERT_EQ(::mkdir(box.c_str(), 0700), 0);
    if (dropping)
        giveTo(in, qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid);
    fs::permissions(m_dir, fs::perms(0755));
    // Another user's drop box where the user can be dropped to; else the user's own, without read permission.
    ASSERT_EQ(::chmod(box.c_str(), dropping ? 0733 : 0333), 0);

    std::string const result = runAs(dropping, [&] {
        SEncryptData const data = job(in, box + "/out");
        return codes(thisapp::checkJobFiles(data)) + " " + codes(encrypt(data));
    });
    ::chmod(box.c_str(), 0700);

    EXPECT_EQ(result, codes(Result2{}) + " " + codes(Result2{}));
    EXPECT_EQ(fs::file_size(box + "/out"), 56u + 1000u);
}

// Whether a program reads a FIFO cannot be asked without opening it, and closing it again would end that program's
// input: the check leaves it alone, and the job streams the whole output to the reader.
TEST_F(OutputWalk, TheCheckLeavesAFifosReaderItsInput)
{
    std::string const in = write("plain", randomBytes(1000));
    std::string const out = path("out");
    ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
    int const reader = ::open(out.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::size_t received = 0;
    // Waits for the first writer, then reads until the last one has gone.
    std::thread reading([reader, &received] {
        pollfd ready{reader, POLLIN, 0};
        ::poll(&ready, 1, 60000);
        ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
        char buffer[4096];
        for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
            received += static_cast<std::size_t>(got);
    });

    SEncryptData const data = job(in, out);
    Result2 const checked = thisapp::checkJobFiles(data);
    Result2 const done = encrypt(data);
    reading.join();
    ::close(reader);

    EXPECT_EQ(checked, Result2{});
    EXPECT_EQ(done, Result2{});
    EXPECT_EQ(received, 56u + 1000u);
}

// The kernel's links (/dev/fd/N, /proc/self/fd/N; /dev/stdout leads there) stand for open files, and their text
// ("pipe:[123]", "/a/file (deleted)") is no path. A pipe behind one is written as a shell redirect writes it, or
// refused at once when no program reads it; a file, deleted or not, is refused before the job, and stays as it was.
TEST_F(OutputWalk, KernelLinksLeadWhereTheyStandFor)
{
    std::string const in = write("plain", randomBytes(1000));
    Bytes const old = randomBytes(10, 3);
    std::string const kept = write("kept", old);
    if (qvtest::canSwitchUser())
        giveTo(m_dir, qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid);
    fs::permissions(m_dir, fs::perms(0755));
    auto const both = [&](std::string const& out) {
        SEncryptData const data = job(in, out);
        return codes(thisapp::checkJobFiles(data)) + " " + codes(encrypt(data)) + ";";
    };

    // A job that wrote into a pipe its reader left fails with EPIPE rather than ending the test.
    thisapp::ignoreWriteSignals();
    for (bool const ordinary : {false, true}) {
        SCOPED_TRACE(runnerName(ordinary));
        if (ordinary && !qvtest::canSwitchUser())
            continue;
        std::string const answer = runAs(ordinary, [&] {
            std::string text;
            int pipeEnds[2];
            if (::pipe(pipeEnds) != 0)
                return std::string("no pipe");
            std::size_t received = 0;
            std::thread reading([&] {
                char buffer[4096];
                for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
                    received += static_cast<std::size_t>(got);
            });
            for (char const* folder : {"/proc/self/fd/", "/dev/fd/"})
                text += both(folder + std::to_string(pipeEnds[1]));
            ::close(pipeEnds[1]);
            reading.join();
            ::close(pipeEnds[0]);
            text += std::to_string(received) + ";";

            int unread[2];
            if (::pipe(unread) != 0)
                return std::string("no pipe");
            ::close(unread[0]);
            text += both("/proc/self/fd/" + std::to_string(unread[1]));
            ::close(unread[1]);

            int const file = ::open(kept.c_str(), O_RDWR | O_CLOEXEC);
            text += both("/proc/self/fd/" + std::to_string(file));
            ::close(file);

            int const gone = ::open(path("gone.out").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            ::unlink(path("gone.out").c_str());
            text += both("/dev/fd/" + std::to_string(gone));
            ::close(gone);
            return text;
        });

        std::string const written = codes(Result2{}) + " " + codes(Result2{}) + ";";
        std::string const unread = codes(fail(211)) + " " + codes(fail(211)) + ";";
        std::string const refused = codes(fail(218)) + " " + codes(fail(218)) + ";";
        EXPECT_EQ(answer, written + written + std::to_string(2 * (56 + 1000)) + ";" + unread + refused + refused);
        EXPECT_EQ(read(kept), old);
        EXPECT_EQ(listing(), (std::vector<std::string>{"kept", "plain"}));
    }
}

// Another user's link that leads through a kernel link (/proc/self/fd/N) to what is not theirs, a FIFO of root's with
// a reader here, is refused before anything is opened: the reader never sees a writer come and go, in the check
// before the secret or in the job.
TEST_F(OutputWalk, AnotherUsersLinkToAKernelLinkOpensNothingItRefuses)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser, to make files of other users";
    // The descriptor the link's text names, the same in every child.
    constexpr int kFifoFd = 100;
    std::string const in = write("plain", randomBytes(1000));
    ASSERT_EQ(::chmod(in.c_str(), 0644), 0);
    fs::permissions(m_dir, fs::perms(0755));
    std::string const fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(fifo.c_str(), 0666), 0);
    // A team folder of root's: group-writable, not sticky, where the shared-folder rule leaves links alone.
    ASSERT_EQ(::mkdir(path("team").c_str(), 0700), 0);
    ASSERT_EQ(::chown(path("team").c_str(), 0, qvtest::kOtherGid), 0);
    ASSERT_EQ(::chmod(path("team").c_str(), 02775), 0);
    std::string const out = path("team/out");
    ASSERT_EQ(::symlink(("/proc/self/fd/" + std::to_string(kFifoFd)).c_str(), out.c_str()), 0);
    ASSERT_EQ(::lchown(out.c_str(), qvtest::kOtherUid, qvtest::kOtherGid), 0);

    for (bool const ordinary : {false, true}) {
        SCOPED_TRACE(runnerName(ordinary));
        std::string const answer = qvtest::runInChild([&]() -> std::string {
            if (ordinary && !qvtest::becomeUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid))
                return "could not become an ordinary user";
            int const reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            if (reader < 0 || ::dup2(reader, kFifoFd) < 0)
                return "no reader";
            SEncryptData const data = job(in, out);
            std::string text = codes(thisapp::checkJobFiles(data)) + " " + codes(encrypt(data));
            // A writer that came and went leaves its reader hung up.
            pollfd end{kFifoFd, POLLIN, 0};
            ::poll(&end, 1, 0);
            return text + ((end.revents & POLLHUP) != 0 ? " a writer came" : " nothing opened");
        }).text;

        EXPECT_EQ(answer, codes(refusedAsShared()) + " " + codes(refusedAsShared()) + " nothing opened");
    }
}

// Makes this process root of a user namespace of its own that maps only its own user and group, as a sandbox or a
// rootless container does: every other user, root included, shows as the overflow uid. alsoNew: further namespaces
// to have (CLONE_NEWNS). Empty, or why it cannot.
std::string enterOwnUserNamespace(int alsoNew = 0)
{
    uid_t const uid = ::geteuid();
    gid_t const gid = ::getegid();
    // A process that changed its user is not dumpable, and its own files on /proc are root's until it is again.
    if (::prctl(PR_SET_DUMPABLE, 1) != 0 || ::unshare(CLONE_NEWUSER | alsoNew) != 0
        || !qvtest::becomeRootOfOwnUserNamespace(uid, gid))
        return "no user namespace: " + std::string(std::strerror(errno));
    return {};
}

// In a user namespace that maps only the user's own uid (a sandbox, a rootless container), the system's links
// (/dev/stdout, /dev/fd) show an owner that the process cannot name, the overflow uid: no other user of this system
// made them, and they lead where they stand for, as outside.
TEST_F(OutputWalk, SystemLinksInAUserNamespaceLeadWhereTheyStandFor)
{
    std::string const in = write("plain", randomBytes(1000));
    bool const dropping = qvtest::canSwitchUser();
    if (dropping)
        giveTo(m_dir, qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid);
    fs::permissions(m_dir, fs::perms(0755));
    thisapp::ignoreWriteSignals();

    // Always in a child: the namespace, and the pipe put over standard output, must not outlast the case.
    auto const inNamespace = [&]() -> std::string {
        std::string const refused = enterOwnUserNamespace();
        if (!refused.empty())
            return refused;
        struct stat link
        {
        };
        if (::lstat("/dev/stdout", &link) != 0 || link.st_uid == 0)
            return "/dev/stdout is no system link seen from outside here";
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0 || ::dup2(pipeEnds[1], STDOUT_FILENO) < 0)
            return "no pipe";
        std::size_t received = 0;
        std::thread reading([&] {
            char buffer[4096];
            for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
                received += static_cast<std::size_t>(got);
        });
        std::string text;
        for (std::string const& out : {std::string("/dev/stdout"), "/dev/fd/" + std::to_string(pipeEnds[1])}) {
            SEncryptData const data = job(in, out);
            Result2 const checked = thisapp::checkJobFiles(data);
            text += codes(checked) + " " + codes(encrypt(data)) + ";";
        }
        ::close(pipeEnds[1]);
        ::close(STDOUT_FILENO);
        reading.join();
        return text + std::to_string(received);
    };
    std::string const answer = dropping ? runAs(true, inNamespace) : qvtest::runInChild(inNamespace).text;
    if (answer.rfind("no user namespace", 0) == 0 || answer.rfind("/dev/stdout is", 0) == 0)
        GTEST_SKIP() << answer;

    std::string const written = codes(Result2{}) + " " + codes(Result2{}) + ";";
    EXPECT_EQ(answer, written + written + std::to_string(2 * (56 + 1000)));
}

// Inside a user namespace that maps only the user's own uid, every other user shows as the same overflow uid, and so
// does root: a link or file of another user's is judged as outside, not taken for the system's or for the shared
// folder owner's. Only where no other user could have put a link (a folder of the user's own that nobody else may
// write; /dev, as above) is such a link the system's.
TEST_F(OutputWalk, OtherUsersEntriesInAUserNamespaceAreJudgedAsOutside)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser, to make files of other users";
    uid_t const other = qvtest::kOtherUid;
    auto const own = [](std::string const& at, uid_t uid, gid_t gid, mode_t mode) {
        EXPECT_EQ(::lchown(at.c_str(), uid, gid), 0) << at;
        if (mode != 0) {
            EXPECT_EQ(::chmod(at.c_str(), mode), 0) << at;
        }
        return at;
    };
    // The sandbox sees the test's folder as its /tmp, so that the way there passes no folder of root's that everyone
    // may write (in the sandbox, root's entries there cannot be told from other users'). Links name their targets
    // relative to themselves, to lead there alike outside and inside.
    std::string const seen = "/tmp";
    auto const linkAt = [this](std::string const& target, std::string const& name) {
        EXPECT_EQ(::symlink(target.c_str(), path(name).c_str()), 0) << name;
        return path(name);
    };
    for (bool const ordinary : {false, true}) {
        SCOPED_TRACE(runnerName(ordinary));
        uid_t const me = ordinary ? qvtest::kUnprivilegedUid : 0;
        fs::permissions(m_dir, fs::perms(0755));
        own(write("plain", randomBytes(1000)), me, me, 0600);
        std::string const roots = own(write("roots", randomBytes(10, 2)), 0, 0, 0666);
        std::string const theirs = own(write("theirs", randomBytes(10, 3)), other, other, 0666);
        ASSERT_EQ(::mkdir(path("home").c_str(), 0755), 0);
        own(write("home/mine", randomBytes(10, 4)), me, me, 0600);
        own(path("home"), me, me, 0755);
        // A team folder of root's: group-writable, not sticky.
        ASSERT_EQ(::mkdir(path("team").c_str(), 0700), 0);
        own(path("team"), 0, qvtest::kOtherGid, 02775);
        // Root's sticky folder that everyone may write.
        ASSERT_EQ(::mkdir(path("shared").c_str(), 0700), 0);
        own(path("shared"), 0, 0, 01777);
        struct SRow
        {
            std::string output;
            Result2 expected;
        };
        // Each output's path as the sandbox sees it, made outside it.
        auto const in = [&](std::string const& made) { return seen + made.substr(m_dir.size()); };
        SRow const rows[] = {
            // Another user's link in the team folder, to root's file.
            {in(own(linkAt("../roots", "team/out"), other, other, 0)), refusedAsShared()},
            // Another user's link to their own file, and their file, in root's shared folder.
            {in(own(linkAt("../theirs", "shared/link"), other, other, 0)), refusedAsShared()},
            {in(own(write("shared/file", randomBytes(10, 5)), other, other, 0666)), refusedAsShared()},
            // Root's link in the user's own folder, which nobody else may write.
            {in(own(linkAt("mine", "home/roots-link"), 0, 0, 0)), Result2{}},
        };
        std::string expected;
        for (SRow const& row : rows)
            expected += row.output + ": " + codes(row.expected) + " " + codes(row.expected) + "\n";
        Bytes const rootsBefore = read(roots);
        Bytes const theirsBefore = read(theirs);
        Bytes const sharedBefore = read(path("shared/file"));

        auto const inNamespace = [&]() -> std::string {
            std::string text = enterOwnUserNamespace(CLONE_NEWNS);
            if (!text.empty())
                return text;
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount(m_dir.c_str(), seen.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
                return "no user namespace with a mount of its own: " + std::string(std::strerror(errno));
            for (SRow const& row : rows) {
                SEncryptData const data = job(seen + "/plain", row.output);
                Result2 const checked = thisapp::checkJobFiles(data);
                text += row.output + ": " + codes(checked) + " " + codes(encrypt(data)) + "\n";
            }
            return text;
        };
        // Always in a child: the namespaces must not outlast the case.
        std::string const answer = ordinary ? runAs(true, inNamespace) : qvtest::runInChild(inNamespace).text;
        if (answer.rfind("no user namespace", 0) == 0)
            GTEST_SKIP() << answer;

        EXPECT_EQ(answer, expected);
        EXPECT_EQ(read(roots), rootsBefore);
        EXPECT_EQ(read(theirs), theirsBefore);
        EXPECT_EQ(read(path("shared/file")), sharedBefore);
        for (auto const& entry : fs::directory_iterator(m_dir))
            fs::remove_all(entry.path());
    }
}

// Without /proc (some containers) the attributes of the file found cannot be read through its descriptor, and they
// are never read by a path that may name another file by now: they count as not carried, so the file keeps its
// inode and is written in place.
TEST_F(OutputWalk, WithoutProcAReplacedFileIsWrittenInPlace)
{
    Bytes const plain = randomBytes(5000);
    std::string const in = write("plain", plain);
    std::string const out = write("out", randomBytes(3000, 2));
    struct stat before
    {
    };
    ASSERT_EQ(::stat(out.c_str(), &before), 0);

    std::string const answer = inPrivateTmpfs("/proc", 0, nullptr, [&] { return codes(encrypt(job(in, out))); });
    if (answer.empty())
        GTEST_SKIP() << "no private mount over /proc here";

    EXPECT_EQ(answer, codes(Result2{}));
    struct stat after
    {
    };
    ASSERT_EQ(::stat(out.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, off_t(56 + plain.size()));
    EXPECT_EQ(listing(), (std::vector<std::string>{"out", "plain"}));
}

} // namespace
