// A job whose process is killed (SIGKILL: nothing of the program runs any more) leaves the output's folder as it was:
// no new file, no partial file holding plaintext, an existing output byte for byte the same. Where the output is
// written through a named temporary file instead, at most that one file remains, until the next job on that output.

#include "ForkedChild.h"
#include "JobDriverFixture.h"

#include "thisapp/ContentsMarks.h"
#include "thisapp/FileSystemLinux.h"
#include "thisapp/SideFileName.h"
#include "thisapp/SideFilesText.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>

namespace {

using namespace jobtest;

enum class EKillAt
{
    // The output is open, nothing is written yet.
    Start,
    // Part of the output is written.
    Midway,
    // The output is complete and about to be put in place.
    Commit,
};

constexpr std::size_t kPlainBytes = 2u << 20;
// The parent kills a job killed midway once this much of its output is on disk.
constexpr std::size_t kMidwayBytes = 512u << 10;

// The child's end of the pipe on which it tells the parent that it reached a kill point.
int g_reportFd = -1;

void report()
{
    char const mark = 'x';
    (void)::write(g_reportFd, &mark, 1);
}

[[noreturn]] void reportAndWait()
{
    report();
    for (;;)
        ::pause();
}

// How long the parent waits for a child's report or for its output to grow before the test fails.
constexpr auto kDeadline = std::chrono::minutes(1);

// Waits for one report on fd; false when none came before the deadline or the writing end closed.
bool awaitReport(int fd)
{
    auto const end = std::chrono::steady_clock::now() + kDeadline;
    for (;;) {
        auto const left
            = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd ready{fd, POLLIN, 0};
        int const count = ::poll(&ready, 1, static_cast<int>(left));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            continue;
        char mark = 0;
        return ::read(fd, &mark, 1) == 1;
    }
}

// encrypt, existing output, kill point, named temporary file forced.
using KillCase = std::tuple<bool, bool, EKillAt, bool>;

class KilledJob : public JobDriver, public testing::WithParamInterface<KillCase>
{
public:
    static std::string name(testing::TestParamInfo<KillCase> const& info)
    {
        auto const& [encrypting, existing, at, named] = info.param;
        static char const* const points[] = {"AtStart", "Midway", "AtCommit"};
        return std::string(encrypting ? "Encrypt" : "Decrypt") + (existing ? "OntoAFile" : "New")
            + points[static_cast<int>(at)] + (named ? "NamedTemporary" : "");
    }

protected:
    void TearDown() override
    {
        if (m_child > 0)
            qvtest::killChild(m_child);
        if (m_reports >= 0)
            ::close(m_reports);
        JobDriver::TearDown();
    }

    // Runs the job in a child process that stops at the kill point (and before it would put the output in place),
    // and kills it there.
    void runAndKill(SEncryptData const& data, bool encrypting, EKillAt at, bool named)
    {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        m_child = qvtest::startChild([&] {
            g_reportFd = pipeFds[1];
            useHooks({named, reportAndWait, nullptr});
            JobCallback callback;
            callback.onStart = at == EKillAt::Start ? reportAndWait : at == EKillAt::Midway ? report : nullptr;
            encrypting ? encrypt(data, &callback) : decrypt(data, &callback);
            return 1;
        });
        ASSERT_GE(m_child, 0);
        ::close(pipeFds[1]);
        // Kept open until the child is gone: a child killed midway reports again when it reaches the commit.
        m_reports = pipeFds[0];
        ASSERT_TRUE(awaitReport(m_reports)) << "the job ended before its kill point, or never reached it";
        if (at == EKillAt::Midway)
            waitForOutputBytes(kMidwayBytes);
        ::kill(m_child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(m_child, &status, 0), m_child);
        m_child = -1;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    std::vector<std::string> outputListing() const
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(path("out")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    pid_t m_child = -1;
    int m_reports = -1;

private:
    // Watches the child's output file (named or not) through its descriptors until it holds bytes bytes. The child
    // cannot finish meanwhile: it stops before it would put the output in place.
    void waitForOutputBytes(std::size_t bytes) const
    {
        std::string const descriptors = "/proc/" + std::to_string(m_child) + "/fd";
        std::string const folder = path("out") + "/";
        auto const end = std::chrono::steady_clock::now() + kDeadline;
        for (;;) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "the output did not grow to " << bytes << " bytes";
            ASSERT_EQ(::waitpid(m_child, nullptr, WNOHANG), 0) << "the job ended before its kill point";
            DIR* listing = ::opendir(descriptors.c_str());
            ASSERT_NE(listing, nullptr);
            while (dirent* entry = ::readdir(listing)) {
                std::string const link = descriptors + "/" + entry->d_name;
                char target[4096] = {};
                ssize_t const length = ::readlink(link.c_str(), target, sizeof(target) - 1);
                struct stat info
                {
                };
                if (length > 0 && std::string(target).rfind(folder, 0) == 0 && ::stat(link.c_str(), &info) == 0
                    && static_cast<std::size_t>(info.st_size) >= bytes) {
                    ::closedir(listing);
                    return;
                }
            }
            ::closedir(listing);
            ::sched_yield();
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Kills, KilledJob,
    testing::Combine(testing::Bool(), testing::Bool(),
        testing::Values(EKillAt::Start, EKillAt::Midway, EKillAt::Commit), testing::Bool()),
    KilledJob::name);

TEST_P(KilledJob, LeavesTheOutputFolderAsItWas)
{
    auto const& [encrypting, existing, at, named] = GetParam();
    std::string in = write("plain", randomBytes(kPlainBytes));
    if (!encrypting) {
        ASSERT_EQ(encrypt(job(in, path("cipher"))), Result2{});
        in = path("cipher");
    }
    fs::create_directory(path("out"));
    std::string const out = path("out/result");
    Bytes const previous = randomBytes(5000, 7);
    if (existing)
        write("out/result", previous);
    std::vector<std::string> const before = outputListing();

    runAndKill(job(in, out), encrypting, at, named);

    std::vector<std::string> after = outputListing();
    // Until the next job on that output, every look names what the killed job left: a partial output that may hold
    // what it had written so far.
    std::vector<std::string> left;
    std::copy_if(after.begin(), after.end(), std::back_inserter(left),
        [](std::string const& name) { return name.rfind("result.quorvane-partial-", 0) == 0; });
    std::vector<std::string> looked;
    for (thisapp::SSideFile const& partial : thisapp::sideFilesOfOutput(out).partials)
        looked.push_back(fs::path(partial.path).filename().string());
    EXPECT_EQ(looked, left);
    if (named) {
        // At most the one named temporary file.
        auto const temporary = std::find_if(after.begin(), after.end(),
            [](std::string const& name) { return name.rfind("result.quorvane-partial-", 0) == 0; });
        if (temporary != after.end())
            after.erase(temporary);
    }
    EXPECT_EQ(after, before);
    if (existing) {
        EXPECT_EQ(read(out), previous);
    }

    // The next job on that output removes the partial output the killed one left, which nobody holds any more.
    ASSERT_EQ(encrypting ? encrypt(job(in, out)) : decrypt(job(in, out)), Result2{});
    std::vector<std::string> expected = before;
    if (!existing)
        expected.push_back("result");
    EXPECT_EQ(outputListing(), expected);
}

using thisapp::internal::EInPlaceStep;

// The step at which a child writing in place stops and reports; the step at which it reports and then waits for the
// parent's word on g_goFd.
EInPlaceStep g_stopAt = EInPlaceStep::WaitingForLock;
bool g_stopping = false;
EInPlaceStep g_holdAt = EInPlaceStep::WaitingForLock;
bool g_holding = false;
int g_goFd = -1;

void atStep(EInPlaceStep step)
{
    if (g_stopping && step == g_stopAt)
        reportAndWait();
    if (g_holding && step == g_holdAt) {
        report();
        char go = 0;
        (void)::read(g_goFd, &go, 1);
    }
}

// An output written in place: a second hard link "other" beside it, old contents larger than the new ones, so that
// every step (the copies, the cut to the new length) has something to lose.
class InPlaceJob : public JobDriver
{
protected:
    void SetUp() override
    {
        JobDriver::SetUp();
        fs::create_directory(path("out"));
        m_old = randomBytes(kOldBytes, 7);
        m_out = write("out/result", m_old);
        // Only its user may write it, whatever the creation mask: its contents marks count (ContentsMarks.h).
        fs::permissions(m_out, fs::perms(0644));
        fs::create_hard_link(m_out, path("out/other"));
    }

    void TearDown() override
    {
        for (pid_t child : m_children) {
            if (child > 0)
                qvtest::killChild(child);
        }
        for (int fd : m_fds)
            ::close(fd);
        g_stopping = false;
        g_holding = false;
        useHooks({});
        JobDriver::TearDown();
    }

    // A file that decrypts to plain.
    std::string cipherOf(Bytes const& plain, std::string const& name)
    {
        std::string const in = write(name + ".plain", plain);
        EXPECT_EQ(encrypt(job(in, path(name))), Result2{});
        return path(name);
    }

    // Starts a child that decrypts in onto the output; it exits 0 on success. Its reports arrive on the returned
    // descriptor; go lets a child that holds at a step go on. asUser: the child runs as qvtest::kUnprivilegedUid
    // where this process may switch to it.
    int startChild(std::string const& in, bool named, int& go, bool asUser = false, std::string out = {})
    {
        if (out.empty())
            out = m_out;
        int reports[2];
        int words[2];
        EXPECT_EQ(::pipe(reports), 0);
        EXPECT_EQ(::pipe(words), 0);
        pid_t const child = qvtest::startChild([&] {
            if (asUser && qvtest::canSwitchUser()
                && !qvtest::becomeUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid))
                return 2;
            g_reportFd = reports[1];
            g_goFd = words[0];
            useHooks({named, nullptr, atStep});
            return decrypt(job(in, out)).isOk() ? 0 : 1;
        });
        EXPECT_GE(child, 0);
        ::close(reports[1]);
        ::close(words[0]);
        m_children.push_back(child > 0 ? child : -1);
        m_fds.push_back(reports[0]);
        m_fds.push_back(words[1]);
        go = words[1];
        return reports[0];
    }

    // Waits at most the deadline for the child to end; its exit status, or -1.
    int finish(std::size_t index)
    {
        pid_t const child = m_children.at(index);
        if (child <= 0)
            return -1;
        int status = 0;
        bool const ended = qvtest::awaitChild(child, kDeadline, status);
        m_children.at(index) = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The backup copies beside the output.
    std::vector<std::string> backups() const
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(path("out"))) {
            std::string const name = entry.path().filename().string();
            if (name.rfind("result.quorvane-backup-", 0) == 0)
                names.push_back(entry.path().string());
        }
        return names;
    }

    static constexpr std::size_t kOldBytes = 3u << 20;
    Bytes m_old;
    std::string m_out;
    std::vector<pid_t> m_children;
    std::vector<int> m_fds;
};

using InPlaceKillCase = std::tuple<EInPlaceStep, bool>;

class KilledInPlaceJob : public InPlaceJob, public testing::WithParamInterface<InPlaceKillCase>
{
public:
    static std::string name(testing::TestParamInfo<InPlaceKillCase> const& info)
    {
        static std::map<EInPlaceStep, char const*> const steps{{EInPlaceStep::CopyingOld, "CopyingOld"},
            {EInPlaceStep::OldKept, "OldKept"}, {EInPlaceStep::WritingNew, "WritingNew"},
            {EInPlaceStep::BeforeTruncate, "BeforeTruncate"},
            {EInPlaceStep::BeforeBackupRemoved, "BeforeBackupRemoved"}};
        return steps.at(std::get<0>(info.param)) + std::string(std::get<1>(info.param) ? "NamedFiles" : "");
    }
};

INSTANTIATE_TEST_SUITE_P(Kills, KilledInPlaceJob,
    testing::Combine(testing::Values(EInPlaceStep::CopyingOld, EInPlaceStep::OldKept, EInPlaceStep::WritingNew,
                         EInPlaceStep::BeforeTruncate, EInPlaceStep::BeforeBackupRemoved),
        testing::Bool()),
    KilledInPlaceJob::name);

// Killed at any step of a write in place, the job leaves the old contents complete (in the file, or in the backup
// copy beside it) or the new contents complete in the file: never a mix with neither version anywhere.
TEST_P(KilledInPlaceJob, LeavesTheOldOrTheNewContentsComplete)
{
    auto const& [step, named] = GetParam();
    Bytes const plain = randomBytes(2u << 20, 5);
    std::string const in = cipherOf(plain, "cipher");
    g_stopAt = step;
    g_stopping = true;
    int go = -1;
    int const reports = startChild(in, named, go);
    ASSERT_TRUE(awaitReport(reports)) << "the job never reached the step";
    ::kill(m_children.front(), SIGKILL);
    EXPECT_EQ(finish(0), -1);

    Bytes const now = read(m_out);
    EXPECT_EQ(read(path("out/other")), now);
    std::vector<std::string> const kept = backups();
    ASSERT_LE(kept.size(), 1u);
    bool const oldInFile = now == m_old;
    bool const newInFile = now == plain;
    bool const oldKept = !kept.empty() && read(kept.front()) == m_old;
    EXPECT_TRUE(oldInFile || newInFile || oldKept);
    // The copy is named only once it is complete, and the old contents are overwritten only after that: a copy
    // cut short goes by no backup name, where the next job would offer it as the old contents.
    if (step == EInPlaceStep::CopyingOld) {
        EXPECT_TRUE(oldInFile);
        EXPECT_TRUE(kept.empty()) << "a backup copy named before it was complete";
    } else {
        EXPECT_TRUE(oldKept);
    }
    if (step == EInPlaceStep::BeforeBackupRemoved) {
        EXPECT_TRUE(newInFile);
    }
}

// Whether each side file beside the output (partial output, backup copy) is held by a living job, as a later job
// asks it: through a descriptor of its own, opened for reading and writing and for reading only.
std::vector<std::string> heldSideFiles(std::string const& folder)
{
    std::vector<std::string> answers;
    for (auto const& entry : fs::directory_iterator(folder)) {
        std::string const name = entry.path().filename().string();
        if (name.find(".quorvane-") == std::string::npos)
            continue;
        for (int const mode : {O_RDWR, O_RDONLY}) {
            int const fd = ::open(entry.path().c_str(), mode | O_CLOEXEC);
            bool const held
                = fd >= 0 && thisapp::internal::wholeFileLock(fd) == thisapp::internal::EWholeFileLock::Held;
            if (fd >= 0)
                ::close(fd);
            answers.push_back(name.substr(0, name.size() - 8) + (mode == O_RDWR ? " read-write " : " read-only ")
                + (held ? "held" : "free"));
        }
    }
    std::sort(answers.begin(), answers.end());
    return answers;
}

class HeldSideFiles : public InPlaceJob, public testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(Files, HeldSideFiles, testing::Bool(),
    [](testing::TestParamInfo<bool> const& info) { return info.param ? "NamedFiles" : "UnnamedFiles"; });

// A running job holds every side file it named, so that no other job takes it for abandoned; once the job's process
// is killed, each can be told as abandoned. Here the job writes in place and stops with its backup copy kept; where
// there are no unnamed files, its partial output has had a name all along.
TEST_P(HeldSideFiles, WhileTheJobLivesAndNoLongerOnceItIsKilled)
{
    bool const named = GetParam();
    std::string const in = cipherOf(randomBytes(1u << 20, 5), "cipher");
    g_holdAt = EInPlaceStep::OldKept;
    g_holding = true;
    int go = -1;
    int const reports = startChild(in, named, go);
    ASSERT_TRUE(awaitReport(reports)) << "the job never kept the old contents";

    std::vector<std::string> const living = heldSideFiles(path("out"));
    ::kill(m_children.front(), SIGKILL);
    EXPECT_EQ(finish(0), -1);
    std::vector<std::string> const abandoned = heldSideFiles(path("out"));

    std::vector<std::string> expectedLiving
        = {"result.quorvane-backup- read-only held", "result.quorvane-backup- read-write held"};
    std::vector<std::string> expectedAbandoned
        = {"result.quorvane-backup- read-only free", "result.quorvane-backup- read-write free"};
    if (named) {
        expectedLiving.insert(expectedLiving.end(),
            {"result.quorvane-partial- read-only held", "result.quorvane-partial- read-write held"});
        expectedAbandoned.insert(expectedAbandoned.end(),
            {"result.quorvane-partial- read-only free", "result.quorvane-partial- read-write free"});
    }
    EXPECT_EQ(living, expectedLiving);
    EXPECT_EQ(abandoned, expectedAbandoned);
}

// Two jobs writing one output in place take turns: the second waits for the first's lock, and the output ends as the
// complete output of the second, in both of its names, without a backup copy left.
TEST_F(InPlaceJob, TwoJobsOnOneOutputTakeTurns)
{
    Bytes const firstPlain = randomBytes(2u << 20, 11);
    Bytes const secondPlain = randomBytes(1u << 20, 12);
    std::string const first = cipherOf(firstPlain, "first");
    std::string const second = cipherOf(secondPlain, "second");

    // The first holds the lock, its backup copy made, until the second is seen waiting for it.
    g_holdAt = EInPlaceStep::OldKept;
    g_holding = true;
    int goFirst = -1;
    int const firstReports = startChild(first, false, goFirst);
    ASSERT_TRUE(awaitReport(firstReports)) << "the first job never held the lock";
    g_holdAt = EInPlaceStep::WaitingForLock;
    int goSecond = -1;
    int const secondReports = startChild(second, false, goSecond);
    ASSERT_TRUE(awaitReport(secondReports)) << "the second job did not wait for the first";
    char const word = 'g';
    ASSERT_EQ(::write(goFirst, &word, 1), 1);
    ASSERT_EQ(::write(goSecond, &word, 1), 1);

    EXPECT_EQ(finish(0), 0);
    EXPECT_EQ(finish(1), 0);
    EXPECT_EQ(read(m_out), secondPlain);
    EXPECT_EQ(read(path("out/other")), secondPlain);
    EXPECT_TRUE(backups().empty());
}

// Who runs the jobs of a case: this process's user, or an ordinary user (forked children that drop to one where the
// tests run as root; this process itself where they do not).
class OlderBackup : public InPlaceJob, public testing::WithParamInterface<bool>
{
protected:
    // fn's text, run as the case's user.
    std::string as(std::function<std::string()> const& fn) const { return GetParam() ? asOrdinaryUser(fn) : fn(); }

    // Leaves a backup copy as a killed job does: a child decrypting in onto the output, killed once it has begun to
    // write the new contents over the old.
    void killWhileWritingInPlace(std::string const& in)
    {
        g_stopAt = EInPlaceStep::WritingNew;
        g_stopping = true;
        std::size_t const index = m_children.size();
        int go = -1;
        int const reports = startChild(in, false, go, GetParam());
        ASSERT_TRUE(awaitReport(reports)) << "the job never began to write in place";
        ::kill(m_children.at(index), SIGKILL);
        EXPECT_EQ(finish(index), -1);
        g_stopping = false;
    }

    // Each backup copy by name and whether it is known as older, then what each sentence told of them does.
    static std::string summary(thisapp::SSideFiles const& found)
    {
        std::string text;
        for (thisapp::SSideFile const& backup : found.backups)
            text += fs::path(backup.path).filename().string()
                + (backup.kind == thisapp::EBackupKind::Older ? ": older\n" : ": to restore\n");
        for (thisapp::SNoticeSentence const& sentence : thisapp::sideFilesSentences(found)) {
            std::string const words = thisapp::englishSentence(sentence);
            text += words.find("Copy") != std::string::npos               ? "restore advice\n"
                : words.find("holds older contents") != std::string::npos ? "older, may be deleted\n"
                : words.find("did not finish") != std::string::npos       ? "held before a job that did not finish\n"
                                                                          : words + "\n";
        }
        return text;
    }

    // What a new look finds beside the output: the check the window and qv-bench make before a job.
    std::string look(std::string const& in) const
    {
        return as([&] {
            thisapp::SSideFiles found;
            Result2 const checked = thisapp::checkJobFiles(job(in, m_out), &found);
            return codes(checked) + "\n" + summary(found);
        });
    }
};

INSTANTIATE_TEST_SUITE_P(Users, OlderBackup, testing::Bool(),
    [](testing::TestParamInfo<bool> const& info) { return info.param ? "AnOrdinaryUser" : "ThisUser"; });

// Once a job has written the output whole, the backup copy an earlier killed job left holds older contents: its words
// no longer offer it back, in that job's report and in every later look (a new process's too), while a copy left by a
// job killed after that is still offered back.
TEST_P(OlderBackup, IsToldAsOlderByEveryLaterLook)
{
    std::string const first = cipherOf(randomBytes(1u << 20, 5), "first");
    Bytes const newer = randomBytes(1u << 20, 6);
    std::string const second = cipherOf(newer, "second");
    if (GetParam() && qvtest::canSwitchUser())
        giveTo(m_dir, qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid);
    std::string const ok = codes({}) + "\n";

    killWhileWritingInPlace(first);
    std::vector<std::string> kept = backups();
    ASSERT_EQ(kept.size(), 1u);
    std::string const left = fs::path(kept.front()).filename().string();
    EXPECT_EQ(look(first), ok + left + ": to restore\nheld before a job that did not finish\nrestore advice\n");

    std::string const finished = as([&] {
        JobCallback callback;
        Result2 const result = decrypt(job(second, m_out), &callback);
        return codes(result) + "\n" + (callback.sideFiles.empty() ? "" : summary(callback.sideFiles.front()));
    });
    EXPECT_EQ(finished, ok + left + ": older\nolder, may be deleted\n");
    EXPECT_EQ(read(m_out), newer);
    EXPECT_EQ(look(first), ok + left + ": older\nolder, may be deleted\n");

    killWhileWritingInPlace(first);
    kept = backups();
    ASSERT_EQ(kept.size(), 2u);
    std::sort(kept.begin(), kept.end());
    std::string backupLines;
    for (std::string const& backup : kept) {
        std::string const name = fs::path(backup).filename().string();
        backupLines += name + (name == left ? ": older\n" : ": to restore\n");
    }
    EXPECT_EQ(look(first),
        ok + backupLines + "held before a job that did not finish\nrestore advice\nolder, may be deleted\n");
}

// One job of a case: through which name of the output it writes ("result", its second link "other" in the same
// folder, or "far", a third link in another folder), and whether it is killed while writing in place or finishes.
// Or what the user does between two jobs: "~aside" moves the file at result aside (it keeps its other names) and puts
// a new file with a second link at result; "~alone" removes result's other names, so a job replaces it by a rename;
// "~restore" copies the one backup copy, beside result or beside the far link, back over the file, as the words
// advise, and deletes that copy; "~copyback" copies it back and keeps it, as a job killed before it overwrote a byte
// leaves the file; "~move"
// renames the output's folder "out" to "moved", so that a later job reaches the file as "moved/result"; "~snapshot"
// keeps the file's contents and attributes aside, and "~putback" writes them back over it, as cp -a,
// cp --preserve=xattr or rsync -X --inplace put back a snapshot; "~foreign" gives the file the contents mark of
// another file, with a number greater than any a job writes; "~forged" gives it such a mark of its own and lets its
// group write it, as a member of that group could have set it; "~private" lets only its user write it again.
struct SBackupStep
{
    char const* through;
    bool killed;
};

struct SBackupCase
{
    char const* what;
    std::vector<SBackupStep> steps;
    // What a new look tells of each backup copy beside "result" and beside "far", by the step that made it, and
    // whether it tells the output as incomplete with its old contents in another folder.
    char const* told;
    // Where given, a look through this name too ("other", or "moved" once the folder was moved), and what it tells.
    char const* alsoThrough = nullptr;
    char const* alsoTold = nullptr;
};

std::ostream& operator<<(std::ostream& out, SBackupCase const& c)
{
    return out << c.what;
}

// What a backup copy's kind says, in the words of the cases below.
std::string kindWords(thisapp::EBackupKind kind)
{
    switch (kind) {
    case thisapp::EBackupKind::OfIncompleteOutput:
        return "old contents of the incomplete file";
    case thisapp::EBackupKind::Restorable:
        return "old contents";
    case thisapp::EBackupKind::OfAnotherFile:
        return "old contents of another file";
    case thisapp::EBackupKind::CopyOfIncomplete:
        return "copy of the incomplete file";
    case thisapp::EBackupKind::Older:
        break;
    }
    return "older";
}

// Which file a backup copy was made of is known by the file, not by its name: a copy is older once that file has
// been written whole through any of its names, in any folder; and a copy made while an earlier kill had left the
// file incomplete is a copy of the incomplete file, never the old contents, which stay told as such.
class BackupsByTheFile : public InPlaceJob, public testing::WithParamInterface<SBackupCase>
{
protected:
    std::string nameOf(std::string const& through) const
    {
        if (through == "far" || through == "moved")
            return path(through == "far" ? "far/link" : "moved/result");
        return path("out/" + through);
    }

    // Each backup copy beside the output named through, by the step that made it, and what a new look tells of it.
    std::string look(std::string const& through, std::map<std::string, std::string> const& madeBy) const
    {
        std::vector<std::string> told;
        thisapp::SSideFiles const found = thisapp::sideFilesOfOutput(nameOf(through));
        if (found.incompleteElsewhere)
            told.push_back(" incomplete, its old contents elsewhere;");
        for (thisapp::SSideFile const& backup : found.backups) {
            std::string const kind = kindWords(backup.kind);
            auto const step = madeBy.find(backup.path);
            told.push_back(" " + (step != madeBy.end() ? step->second : backup.path) + ": " + kind + ";");
        }
        std::sort(told.begin(), told.end());
        std::string text = through + ":";
        for (std::string const& line : told)
            text += line;
        return text;
    }

    std::vector<std::string> backupsIn(std::string const& folder) const
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(path(folder))) {
            if (entry.path().filename().string().find(".quorvane-backup-") != std::string::npos)
                names.push_back(entry.path().string());
        }
        return names;
    }
};

INSTANTIATE_TEST_SUITE_P(Cases, BackupsByTheFile,
    testing::Values(SBackupCase{"killed at result, then written whole through its other name",
                        {{"result", true}, {"other", false}}, "result: #1: older; | far:"},
        SBackupCase{"killed at result, then written whole through a link in another folder",
            {{"result", true}, {"far", false}}, "result: #1: older; | far:"},
        SBackupCase{"killed through the far link, then written whole at result", {{"far", true}, {"result", false}},
            "result: | far: #1: older;"},
        SBackupCase{"two kills at result", {{"result", true}, {"result", true}},
            "result: #1: old contents of the incomplete file; #2: copy of the incomplete file; | far: incomplete, its "
            "old "
            "contents elsewhere;"},
        // The second job knew the file to be incomplete: its copy never holds what the file held before.
        SBackupCase{"two kills, the second through the far link", {{"result", true}, {"far", true}},
            "result: #1: old contents of the incomplete file; | far: #2: copy of the incomplete file; incomplete, its "
            "old contents elsewhere;"},
        // The snapshot is older than what the killed job's copy holds: the copy is never told as older than it.
        SBackupCase{"written whole, a snapshot kept, written whole, killed, the snapshot put back",
            {{"result", false}, {"~snapshot", false}, {"result", false}, {"result", true}, {"~putback", false}},
            "result: #4: old contents; | far:"},
        // Every job that writes the file whole makes the copies made before it older, whatever snapshot was put back
        // in between and whichever name it wrote through.
        SBackupCase{"written whole, a snapshot kept, written whole twice, killed, the snapshot put back, written whole "
                    "through the far link",
            {{"result", false}, {"~snapshot", false}, {"result", false}, {"result", false}, {"result", true},
                {"~putback", false}, {"far", false}},
            "result: #5: older; | far:"},
        // A mark copied from another file says nothing of this one, however great its number.
        SBackupCase{"another file's mark put on it, killed, written whole through the far link",
            {{"~foreign", false}, {"result", true}, {"far", false}}, "result: #2: older; | far:"},
        // Nor does a mark that someone else could have set when the copy was made, once only its user may write it.
        SBackupCase{"a mark its group could have set, killed, made private, written whole through the far link",
            {{"~forged", false}, {"result", true}, {"~private", false}, {"far", false}}, "result: #2: older; | far:"},
        SBackupCase{"two kills, then written whole through the other name",
            {{"result", true}, {"result", true}, {"other", false}}, "result: #1: older; #2: older; | far:"},
        SBackupCase{"killed at result, moved aside, a new file at result written whole",
            {{"result", true}, {"~aside", false}, {"result", false}},
            "result: #1: old contents of another file; | far: incomplete, its old contents elsewhere;"},
        SBackupCase{"killed at result, then replaced whole by a rename",
            {{"result", true}, {"~alone", false}, {"result", false}}, "result: #1: older; | far:"},
        SBackupCase{"killed at result, restored by hand, killed again",
            {{"result", true}, {"~restore", false}, {"result", true}},
            "result: #3: old contents of the incomplete file; | far: incomplete, its old contents elsewhere;"},
        // Put back and its copy deleted, the file is whole again, through every name.
        SBackupCase{"killed at result, restored by hand", {{"result", true}, {"~restore", false}}, "result: | far:"},
        SBackupCase{
            "killed through the far link, restored by hand", {{"far", true}, {"~restore", false}}, "result: | far:"},
        // The second kill damages the file again: its copy holds the only good contents, whichever name it lies
        // beside, and the file is incomplete through both.
        SBackupCase{"killed at result, restored by hand, killed through the far link",
            {{"result", true}, {"~restore", false}, {"far", true}},
            "result: incomplete, its old contents elsewhere; | far: #3: old contents of the incomplete file;"},
        SBackupCase{"killed through the far link, restored by hand, killed at result",
            {{"far", true}, {"~restore", false}, {"result", true}},
            "result: #3: old contents of the incomplete file; | far: incomplete, its old contents elsewhere;"},
        // The file holds what the earlier copy holds, whole: the next killed job's copy holds it too, and neither is
        // told as one that may be deleted.
        SBackupCase{"killed at result, copied back by hand, the copy kept, killed at result",
            {{"result", true}, {"~copyback", false}, {"result", true}},
            "result: #1: old contents; #3: old contents of the incomplete file; | far: incomplete, its old contents "
            "elsewhere;"},
        SBackupCase{"killed at result, copied back by hand, the copy kept, killed through the far link",
            {{"result", true}, {"~copyback", false}, {"far", true}},
            "result: #1: old contents; incomplete, its old contents elsewhere; | far: #3: old contents of the "
            "incomplete file;"},
        SBackupCase{"written whole, then killed", {{"result", false}, {"result", true}},
            "result: #2: old contents of the incomplete file; | far: incomplete, its old contents elsewhere;"},
        SBackupCase{"killed at result, looked at through its other name beside it", {{"result", true}},
            "result: #1: old contents of the incomplete file; | far: incomplete, its old contents elsewhere;", "other",
            "other: #1: old contents of the incomplete file;"},
        SBackupCase{"killed at result, the folder moved, killed again",
            {{"result", true}, {"~move", false}, {"moved", true}},
            "result: | far: incomplete, its old contents elsewhere;", "moved",
            "moved: #1: old contents of the incomplete file; #3: copy of the incomplete file;"}),
    [](testing::TestParamInfo<SBackupCase> const& info) { return "Case" + std::to_string(info.index); });

TEST_P(BackupsByTheFile, AreToldByTheFileTheyWereMadeOf)
{
    SBackupCase const& c = GetParam();
    fs::create_directory(path("far"));
    fs::create_hard_link(m_out, path("far/link"));
    std::map<std::string, std::string> madeBy;
    Bytes snapshot;
    std::string snapshotMark;
    for (std::size_t made = 1; made <= c.steps.size(); ++made) {
        SBackupStep const& step = c.steps[made - 1];
        if (step.through == std::string("~aside")) {
            fs::rename(m_out, path("out/aside"));
            write("out/result", randomBytes(5000, 8));
            fs::create_hard_link(m_out, path("out/second"));
            continue;
        }
        if (step.through == std::string("~restore") || step.through == std::string("~copyback")) {
            std::vector<std::string> kept = backupsIn("out");
            for (std::string const& far : backupsIn("far"))
                kept.push_back(far);
            ASSERT_EQ(kept.size(), 1u);
            Bytes const old = read(kept.front());
            std::ofstream(m_out, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<char const*>(old.data()), static_cast<std::streamsize>(old.size()));
            if (step.through == std::string("~restore"))
                fs::remove(kept.front());
            continue;
        }
        if (step.through == std::string("~move")) {
            fs::rename(path("out"), path("moved"));
            std::map<std::string, std::string> moved;
            for (auto const& [backup, made] : madeBy)
                moved.emplace(path("moved/" + fs::path(backup).filename().string()), made);
            madeBy = std::move(moved);
            continue;
        }
        if (step.through == std::string("~snapshot")) {
            snapshot = read(m_out);
            snapshotMark.resize(256);
            ssize_t const got
                = ::getxattr(m_out.c_str(), thisapp::internal::kContentsMark, snapshotMark.data(), snapshotMark.size());
            ASSERT_GT(got, 0) << "the file carries no contents mark";
            snapshotMark.resize(static_cast<std::size_t>(got));
            continue;
        }
        if (step.through == std::string("~putback")) {
            std::ofstream(m_out, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<char const*>(snapshot.data()), static_cast<std::streamsize>(snapshot.size()));
            ASSERT_EQ(::setxattr(
                          m_out.c_str(), thisapp::internal::kContentsMark, snapshotMark.data(), snapshotMark.size(), 0),
                0);
            continue;
        }
        if (step.through == std::string("~foreign") || step.through == std::string("~forged")) {
            bool const forged = step.through == std::string("~forged");
            struct stat file
            {
            };
            ASSERT_EQ(::stat((forged ? m_out : path("far")).c_str(), &file), 0);
            thisapp::internal::SContentsMark mark;
            mark.state = thisapp::internal::SContentsMark::EState::Whole;
            mark.token = "00000000000000f7";
            mark.sequence = std::uint64_t(1) << 63;
            mark.file = thisapp::internal::SFileId::fromStat(file);
            std::string const text = mark.text();
            ASSERT_EQ(::setxattr(m_out.c_str(), thisapp::internal::kContentsMark, text.data(), text.size(), 0), 0);
            if (forged)
                fs::permissions(m_out, fs::perms(0664));
            continue;
        }
        if (step.through == std::string("~private")) {
            fs::permissions(m_out, fs::perms(0644));
            continue;
        }
        if (step.through == std::string("~alone")) {
            fs::remove(path("out/other"));
            fs::remove(path("far/link"));
            continue;
        }
        std::string const in = cipherOf(randomBytes(1u << 20, static_cast<unsigned>(10 + made)), "cipher");
        g_stopAt = EInPlaceStep::WritingNew;
        g_stopping = step.killed;
        std::size_t const index = m_children.size();
        int go = -1;
        int const reports = startChild(in, false, go, false, nameOf(step.through));
        if (step.killed) {
            ASSERT_TRUE(awaitReport(reports)) << "the job never began to write in place";
            ::kill(m_children.at(index), SIGKILL);
        }
        EXPECT_EQ(finish(index), step.killed ? -1 : 0);
        for (char const* folder : {"out", "far", "moved"}) {
            if (!fs::exists(path(folder)))
                continue;
            for (std::string const& backup : backupsIn(folder))
                madeBy.emplace(backup, "#" + std::to_string(made));
        }
    }
    g_stopping = false;
    EXPECT_EQ(look("result", madeBy) + " | " + look("far", madeBy), c.told);
    if (c.alsoThrough != nullptr) {
        EXPECT_EQ(look(c.alsoThrough, madeBy), c.alsoTold);
    }
}

// What a look through name tells of each backup copy beside the file, by name.
std::string toldBeside(std::string const& name)
{
    thisapp::SSideFiles const found = thisapp::sideFilesOfOutput(name);
    std::string text = found.incompleteElsewhere ? "incomplete elsewhere;" : "";
    for (thisapp::SSideFile const& backup : found.backups)
        text += fs::path(backup.path).filename().string() + ": " + kindWords(backup.kind) + ";";
    return text;
}

// A job writing in place through one name holds its backup copy: a look through another name of the file, beside
// which the copy does not lie, names no copy while the job lives; once it is killed, the copy is the way back.
TEST_F(InPlaceJob, ALookThroughAnotherNameNamesNoCopyOfALivingJob)
{
    std::string const in = cipherOf(randomBytes(1u << 20, 9), "cipher");
    g_stopAt = EInPlaceStep::WritingNew;
    g_stopping = true;
    int go = -1;
    ASSERT_TRUE(awaitReport(startChild(in, false, go))) << "the job never began to write in place";
    std::vector<std::string> const kept = backups();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(toldBeside(path("out/other")), "");
    ::kill(m_children.front(), SIGKILL);
    EXPECT_EQ(finish(0), -1);
    EXPECT_EQ(toldBeside(path("out/other")),
        fs::path(kept.front()).filename().string() + ": old contents of the incomplete file;");
}

// A file that others may write (a umask of 002) may carry a mark anyone could have set: a job writing it in place
// takes no word of it. Here a mark says that the file is incomplete, its old contents in a copy beside it; the job,
// killed, leaves a copy that holds what the file held before, told as such, not as a copy of an incomplete file.
TEST_F(InPlaceJob, AJobOnAFileOthersMayWriteTakesNoWordOfItsMark)
{
    constexpr char kToken[] = "00000000000000f6";
    constexpr char kLure[] = "result.quorvane-backup-Lure0001";
    struct stat file
    {
    };
    struct stat folder
    {
    };
    ASSERT_EQ(::stat(m_out.c_str(), &file), 0);
    ASSERT_EQ(::stat(path("out").c_str(), &folder), 0);
    thisapp::internal::SContentsMark mark;
    mark.state = thisapp::internal::SContentsMark::EState::Rewriting;
    mark.token = kToken;
    mark.sequence = 1;
    mark.file = thisapp::internal::SFileId::fromStat(file);
    mark.copyFolder = thisapp::internal::SFileId::fromStat(folder);
    std::string const contents = mark.text();
    ASSERT_EQ(::setxattr(m_out.c_str(), thisapp::internal::kContentsMark, contents.data(), contents.size(), 0), 0);
    std::string const lure = write(std::string("out/") + kLure, {1, 2, 3});
    fs::permissions(lure, fs::perms(0600));
    std::string const origin = thisapp::internal::SBackupOrigin{mark.file, kToken, ""}.text();
    ASSERT_EQ(::setxattr(lure.c_str(), thisapp::internal::kBackupOriginMark, origin.data(), origin.size(), 0), 0);
    fs::permissions(m_out, fs::perms(0664));

    std::string const in = cipherOf(randomBytes(1u << 20, 11), "cipher");
    g_stopAt = EInPlaceStep::WritingNew;
    g_stopping = true;
    int go = -1;
    ASSERT_TRUE(awaitReport(startChild(in, false, go))) << "the job never began to write in place";
    ::kill(m_children.front(), SIGKILL);
    EXPECT_EQ(finish(0), -1);
    std::vector<std::string> kept = backups();
    ASSERT_EQ(kept.size(), 2u);
    std::sort(kept.begin(), kept.end());
    std::string expected;
    for (std::string const& copy : kept)
        expected += fs::path(copy).filename().string() + ": old contents;";
    EXPECT_EQ(toldBeside(m_out), expected);
}

void holdAfterCommit()
{
    report();
    char go = 0;
    (void)::read(g_goFd, &go, 1);
}

// Backup copies that are older are judged while the job that wrote the output whole still holds it. Here a second
// job writes in place once the first has let go of the file, before the first tells what it found beside it, and is
// killed: its copy holds the newest old contents, and neither the first job's report nor a later look calls it older.
TEST_F(InPlaceJob, ACopyMadeOnceTheFinishedJobLetGoIsNotToldOlder)
{
    std::string const first = cipherOf(randomBytes(1u << 20, 5), "first");
    std::string const second = cipherOf(randomBytes(1u << 20, 6), "second");
    g_stopAt = EInPlaceStep::WritingNew;
    g_stopping = true;
    int go = -1;
    ASSERT_TRUE(awaitReport(startChild(first, false, go))) << "the first job never began to write in place";
    ::kill(m_children.front(), SIGKILL);
    EXPECT_EQ(finish(0), -1);
    std::vector<std::string> const killed = backups();
    ASSERT_EQ(killed.size(), 1u);
    g_stopping = false;

    // The finishing job, held once its output is in place; it writes what it told of the backups to a file.
    int reports[2];
    int words[2];
    ASSERT_EQ(::pipe(reports), 0);
    ASSERT_EQ(::pipe(words), 0);
    std::string const told = path("told");
    m_children.push_back(qvtest::startChild([&] {
        g_reportFd = reports[1];
        g_goFd = words[0];
        thisapp::internal::SOutputHooks hooks;
        hooks.afterCommit = holdAfterCommit;
        useHooks(hooks);
        JobCallback callback;
        Result2 const result = decrypt(job(second, m_out), &callback);
        std::string text;
        for (thisapp::SSideFile const& backup :
            callback.sideFiles.empty() ? std::vector<thisapp::SSideFile>{} : callback.sideFiles.front().backups)
            text += fs::path(backup.path).filename().string()
                + (backup.kind == thisapp::EBackupKind::Older ? " older\n" : " to restore\n");
        std::ofstream(told) << text;
        return result.isOk() ? 0 : 1;
    }));
    ::close(reports[1]);
    ::close(words[0]);
    m_fds.push_back(reports[0]);
    m_fds.push_back(words[1]);
    ASSERT_TRUE(awaitReport(reports[0])) << "the finishing job never put its output in place";

    g_stopping = true;
    ASSERT_TRUE(awaitReport(startChild(first, false, go))) << "the second job never began to write in place";
    ::kill(m_children.at(2), SIGKILL);
    EXPECT_EQ(finish(2), -1);
    g_stopping = false;
    std::vector<std::string> now = backups();
    ASSERT_EQ(now.size(), 2u);
    std::string const newest = fs::path(now.front() == killed.front() ? now.back() : now.front()).filename().string();
    std::string const oldest = fs::path(killed.front()).filename().string();

    char const word = 'g';
    ASSERT_EQ(::write(words[1], &word, 1), 1);
    EXPECT_EQ(finish(1), 0);
    std::ifstream report(told);
    std::string const reported((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    std::string const expected = oldest < newest ? oldest + " older\n" + newest + " to restore\n"
                                                 : newest + " to restore\n" + oldest + " older\n";
    EXPECT_EQ(reported, expected);

    thisapp::SSideFiles const later = thisapp::sideFilesOfOutput(m_out);
    std::string seen;
    for (thisapp::SSideFile const& backup : later.backups) {
        seen += fs::path(backup.path).filename().string()
            + (backup.kind == thisapp::EBackupKind::Older                     ? " older\n"
                    : backup.kind == thisapp::EBackupKind::OfIncompleteOutput ? " to restore, the output incomplete\n"
                                                                              : "\n");
    }
    EXPECT_EQ(seen,
        oldest < newest ? oldest + " older\n" + newest + " to restore, the output incomplete\n"
                        : newest + " to restore, the output incomplete\n" + oldest + " older\n");
}

// Sets or clears the immutable flag of file (chattr +i / -i): no name of it can be removed, not even by root.
bool setImmutable(std::string const& file, bool on)
{
    int const fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool const done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
        && (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0)
        ::close(fd);
    return done;
}

bool carriesHandOverMark(std::string const& file)
{
    return ::getxattr(file.c_str(), thisapp::internal::kHandedOverMark, nullptr, 0) >= 0;
}

// A job of root's that replaces another user's file in root's own folder gives its finished output to that user
// before it renames it over the file. Killed just before the rename (unnamed or named temporary file), it leaves that
// partial output, the other user's now; root's next job knows it by the mark root put on it, and removes it, or names
// it where it cannot. What that user could have planted under the side names is neither removed nor named.
class KilledRootJob : public KilledJob
{
};

INSTANTIATE_TEST_SUITE_P(Files, KilledRootJob,
    testing::Values(KillCase{false, true, EKillAt::Commit, false}, KillCase{false, true, EKillAt::Commit, true}),
    KilledJob::name);

TEST_P(KilledRootJob, LeavesAPartialThatItsNextJobRemoves)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root gives a file to another user";
    bool const named = std::get<3>(GetParam());
    Bytes const plain = randomBytes(300000, 3);
    std::string const cipher = path("cipher");
    ASSERT_EQ(encrypt(job(write("plain", plain), cipher)), Result2{});
    ASSERT_EQ(::mkdir(path("out").c_str(), 0755), 0);
    std::string const out = path("out/result");
    Bytes const previous = randomBytes(5000, 7);
    write("out/result", previous);
    ASSERT_EQ(::chown(out.c_str(), qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    // What the output's owner might have put under the side names, had the folder let them.
    std::string const plantedPartial = write("out/result.quorvane-partial-Planted1", {1, 2});
    std::string const plantedBackup = write("out/result.quorvane-backup-Planted2", {3, 4});
    for (std::string const& planted : {plantedPartial, plantedBackup})
        ASSERT_EQ(::chown(planted.c_str(), qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid), 0);

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    m_child = qvtest::startChild([&] {
        g_reportFd = pipeFds[1];
        thisapp::internal::SOutputHooks hooks;
        hooks.namedFilesOnly = named;
        hooks.beforeRename = reportAndWait;
        useHooks(hooks);
        decrypt(job(cipher, out));
        return 1;
    });
    ASSERT_GE(m_child, 0);
    ::close(pipeFds[1]);
    m_reports = pipeFds[0];
    ASSERT_TRUE(awaitReport(m_reports)) << "the job never reached its rename";
    qvtest::killChild(m_child);
    m_child = -1;

    std::vector<std::string> left;
    for (std::string const& name : outputListing()) {
        if (name.rfind("result.quorvane-partial-", 0) == 0 && name != "result.quorvane-partial-Planted1")
            left.push_back(path("out/" + name));
    }
    ASSERT_EQ(left.size(), 1u) << "the killed job left no partial output of its own";
    std::string const partial = left.front();
    struct stat info
    {
    };
    ASSERT_EQ(::stat(partial.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, qvtest::kUnprivilegedUid);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "readable beyond what the output allows";
    EXPECT_TRUE(carriesHandOverMark(partial));
    EXPECT_EQ(read(out), previous);
    std::vector<std::string> const planted
        = {"result", "result.quorvane-backup-Planted2", "result.quorvane-partial-Planted1"};

    // One that cannot be removed is named.
    ASSERT_TRUE(setImmutable(partial, true));
    JobCallback blocked;
    EXPECT_EQ(decrypt(job(cipher, out), &blocked), Result2{});
    ASSERT_TRUE(setImmutable(partial, false));
    ASSERT_EQ(blocked.sideFiles.size(), 1u);
    EXPECT_TRUE(blocked.sideFiles.front().backups.empty());
    ASSERT_EQ(blocked.sideFiles.front().partials.size(), 1u);
    EXPECT_EQ(blocked.sideFiles.front().partials.front().path, partial);

    JobCallback next;
    EXPECT_EQ(decrypt(job(cipher, out), &next), Result2{});
    EXPECT_TRUE(next.sideFiles.empty());
    EXPECT_EQ(outputListing(), planted);
    EXPECT_EQ(read(out), plain);
    ASSERT_EQ(::stat(out.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, qvtest::kUnprivilegedUid);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_FALSE(carriesHandOverMark(out)) << "the mark stayed on the output";
    EXPECT_EQ(read(plantedPartial), (Bytes{1, 2}));
    EXPECT_EQ(read(plantedBackup), (Bytes{3, 4}));
}

} // namespace
