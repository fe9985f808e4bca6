// A job whose process is killed (SIGKILL: nothing of the program runs any more) leaves the output's folder as it was:
// no new file, no partial file holding plaintext, an existing output byte for byte the same. Where the output is
// written through a named temporary file instead, at most that one file remains, until the next job on that output.

#include "ForkedChild.h"
#include "JobDriverFixture.h"

#include "thisapp/ContentsMarks.h"
#include "thisapp/FileSystemLinux.h"
#include "thisapp/JobCodes.h"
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
// The errno the flush of the new contents, the flush of the "whole" mark and the put-back that follows a failure fail
// with in a child (0: none).
int g_flushFault = 0;
int g_wholeMarkFault = 0;
int g_putBackFault = 0;

int faultAt(EInPlaceStep step)
{
    if (step == EInPlaceStep::Flushing)
        return g_flushFault;
    if (step == EInPlaceStep::MarkingWhole)
        return g_wholeMarkFault;
    return step == EInPlaceStep::PuttingBack ? g_putBackFault : 0;
}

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
        g_flushFault = 0;
        g_wholeMarkFault = 0;
        g_putBackFault = 0;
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
            useHooks({named, nullptr, atStep, faultAt});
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
// folder, or "far", a third link in another folder), and how it ends (EEnd).
// Or what the user does between two jobs: "~aside" moves the file at result aside (it keeps its other names) and puts
// a new file with a second link at result; "~alone" removes result's other names, so a job replaces it by a rename;
// "~restore" copies the one backup copy, beside result or beside the far link, back over the file, as the words
// advise, and deletes that copy; "~copyback" copies it back and keeps it, as a job killed before it overwrote a byte
// leaves the file; "~move" renames the output's folder "out" to "moved", so that a later job reaches the file as
// "moved/result"; "~snapshot" keeps the file's contents and attributes aside, and "~putback" writes them back over it,
// as cp onto the file with --preserve=xattr or rsync -X --inplace put back a snapshot, while "~replace" puts them back
// in a new file at result, as cp -a, rsync -X without --inplace and tar do (the other names keep the old file);
// "~foreign" gives the file the contents mark of another file; "~forged" gives it such a mark of its own and lets its
// group write it, as a member of that group could have set it; "~private" lets only its user write it again.
enum class EEnd
{
    Finishes,
    // Killed once it has begun to write the new contents over the old.
    KilledWriting,
    // Killed once the new contents are on the disk, before it removes its copy.
    KilledWhole,
    // The flush of the new contents fails with EIO, or ENOSPC, and the put-back of the old contents fails too, or is
    // killed.
    FlushFailsPutBackFails,
    FullPutBackFails,
    FlushFailsPutBackKilled,
    // The new contents are on the disk, the flush of the "whole" mark fails with EIO, and the put-back is killed.
    WholeMarkFlushFailsPutBackKilled,
};

struct SBackupStep
{
    char const* through;
    EEnd end = EEnd::Finishes;
};

constexpr EEnd kKilled = EEnd::KilledWriting;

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
    case thisapp::EBackupKind::SomeOldContents:
        return "earlier contents";
    case thisapp::EBackupKind::ChangedSinceMade:
        return "changed since made";
    case thisapp::EBackupKind::CopyOfIncomplete:
        return "copy of the incomplete file";
    case thisapp::EBackupKind::Older:
        break;
    }
    return "older";
}

// A backup copy is told by what it holds and by the file it was made of, not by its name: it is the way back while that
// file is incomplete and it holds the file's last whole contents; it is older once a job has written that file whole
// over what it holds, through any of the file's names, in any folder; a copy made while an earlier kill had left the
// file incomplete is a copy of the incomplete file, never the old contents, which stay told as such; and any other is
// told as what it is, with no advice either way.
class BackupsByTheFile : public InPlaceJob, public testing::WithParamInterface<SBackupCase>
{
protected:
    // Runs the job of step in a child, decrypting in, and ends it as the step says; the child's exit status, or -1.
    int runStep(std::string const& in, SBackupStep const& step)
    {
        injectFaultsOf(step.end);
        bool const putBackKilled
            = step.end == EEnd::FlushFailsPutBackKilled || step.end == EEnd::WholeMarkFlushFailsPutBackKilled;
        g_stopping = step.end == EEnd::KilledWriting || step.end == EEnd::KilledWhole || putBackKilled;
        g_stopAt = step.end == EEnd::KilledWhole ? EInPlaceStep::BeforeBackupRemoved
            : putBackKilled                      ? EInPlaceStep::PuttingBack
                                                 : EInPlaceStep::WritingNew;
        std::size_t const index = m_children.size();
        int go = -1;
        int const reports = startChild(in, false, go, false, nameOf(step.through));
        if (g_stopping) {
            EXPECT_TRUE(awaitReport(reports)) << "the job never reached the step it is killed at";
            ::kill(m_children.at(index), SIGKILL);
        }
        g_flushFault = 0;
        g_wholeMarkFault = 0;
        g_putBackFault = 0;
        return finish(index);
    }

    // The faults a job that ends as end meets: at the flush of its new contents, and then at its put-back.
    static void injectFaultsOf(EEnd end)
    {
        bool const flushFails = end == EEnd::FlushFailsPutBackFails || end == EEnd::FullPutBackFails
            || end == EEnd::FlushFailsPutBackKilled;
        g_flushFault = !flushFails ? 0 : end == EEnd::FullPutBackFails ? ENOSPC : EIO;
        g_putBackFault = flushFails && end != EEnd::FlushFailsPutBackKilled ? EIO : 0;
        g_wholeMarkFault = end == EEnd::WholeMarkFlushFailsPutBackKilled ? EIO : 0;
    }

    // The output with a third name in another folder, "far/link", and the steps played on it.
    void playWithFarLink(std::vector<SBackupStep> const& steps, std::map<std::string, std::string>& madeBy)
    {
        fs::create_directory(path("far"));
        fs::create_hard_link(m_out, path("far/link"));
        playSteps(steps, madeBy);
        g_stopping = false;
    }

    static int expectedExit(EEnd end)
    {
        switch (end) {
        case EEnd::Finishes:
            return 0;
        case EEnd::FlushFailsPutBackFails:
        case EEnd::FullPutBackFails:
            return 1;
        case EEnd::KilledWriting:
        case EEnd::KilledWhole:
        case EEnd::FlushFailsPutBackKilled:
        case EEnd::WholeMarkFlushFailsPutBackKilled:
            break;
        }
        return -1;
    }

    std::string nameOf(std::string const& through) const
    {
        if (through == "far" || through == "moved")
            return path(through == "far" ? "far/link" : "moved/result");
        return path("out/" + through);
    }

    // Each backup copy beside the output named through, by the step that made it, and what a new look tells of it.
    std::string look(std::string const& through, std::map<std::string, std::string> const& madeBy) const
    {
        return toldOf(through, thisapp::sideFilesOfOutput(nameOf(through)), madeBy);
    }

    // Each backup copy found, by the step that made it, and what it is told as; through: the name it was found beside.
    static std::string toldOf(
        std::string const& through, thisapp::SSideFiles const& found, std::map<std::string, std::string> const& madeBy)
    {
        std::vector<std::string> told;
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

    // Plays the steps of a case in order, each job in a child of its own; madeBy: each backup copy's path, by the step
    // that made it.
    void playSteps(std::vector<SBackupStep> const& steps, std::map<std::string, std::string>& madeBy)
    {
        Bytes snapshot;
        std::string snapshotMark;
        for (std::size_t made = 1; made <= steps.size(); ++made) {
            SBackupStep const& step = steps[made - 1];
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
                ssize_t const got = ::getxattr(
                    m_out.c_str(), thisapp::internal::kContentsMark, snapshotMark.data(), snapshotMark.size());
                ASSERT_GT(got, 0) << "the file carries no contents mark";
                snapshotMark.resize(static_cast<std::size_t>(got));
                continue;
            }
            if (step.through == std::string("~putback") || step.through == std::string("~replace")) {
                if (step.through == std::string("~replace")) {
                    fs::remove(m_out);
                    write("out/result", {});
                    fs::permissions(m_out, fs::perms(0644));
                }
                std::ofstream(m_out, std::ios::binary | std::ios::trunc)
                    .write(
                        reinterpret_cast<char const*>(snapshot.data()), static_cast<std::streamsize>(snapshot.size()));
                ASSERT_EQ(::setxattr(m_out.c_str(), thisapp::internal::kContentsMark, snapshotMark.data(),
                              snapshotMark.size(), 0),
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
                mark.digest = std::string(64, 'f');
                mark.file = thisapp::internal::SFileId::fromStat(file);
                mark.copyFolder = mark.file;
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
            EXPECT_EQ(runStep(in, step), expectedExit(step.end));
            for (char const* folder : {"out", "far", "moved"}) {
                if (!fs::exists(path(folder)))
                    continue;
                for (std::string const& backup : backupsIn(folder))
                    madeBy.emplace(backup, "#" + std::to_string(made));
            }
        }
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
                        {{"result", kKilled}, {"other"}}, "result: #1: older; | far: #1: older;"},
        SBackupCase{"killed at result, then written whole through a link in another folder",
            {{"result", kKilled}, {"far"}}, "result: #1: older; | far: #1: older;"},
        SBackupCase{"killed through the far link, then written whole at result", {{"far", kKilled}, {"result"}},
            "result: #1: older; | far: #1: older;"},
        SBackupCase{"two kills at result", {{"result", kKilled}, {"result", kKilled}},
            "result: #1: old contents of the incomplete file; #2: copy of the incomplete file; | far: incomplete, its "
            "old "
            "contents elsewhere;"},
        // The second job knew the file to be incomplete: its copy never holds what the file held before.
        SBackupCase{"two kills, the second through the far link", {{"result", kKilled}, {"far", kKilled}},
            "result: #1: old contents of the incomplete file; | far: #2: copy of the incomplete file; incomplete, its "
            "old contents elsewhere;"},
        // The snapshot holds other contents than the killed job's copy, and no finished job wrote over what the copy
        // holds: the copy is told as what it is, neither offered back nor called deletable.
        SBackupCase{"written whole, a snapshot kept, written whole, killed, the snapshot put back",
            {{"result"}, {"~snapshot"}, {"result"}, {"result", kKilled}, {"~putback"}},
            "result: #4: earlier contents; | far:"},
        SBackupCase{"written whole, a snapshot kept, written whole twice, killed, the snapshot put back, written whole "
                    "through the far link",
            {{"result"}, {"~snapshot"}, {"result"}, {"result"}, {"result", kKilled}, {"~putback"}, {"far"}},
            "result: #5: earlier contents; | far:"},
        // A finished job wrote over what the snapshot put back holds, which the killed job's copy holds too.
        SBackupCase{"written whole, a snapshot kept, killed, the snapshot put back onto the file, written whole "
                    "through the far link",
            {{"result"}, {"~snapshot"}, {"result", kKilled}, {"~putback"}, {"far"}}, "result: #3: older; | far:"},
        // cp -a puts the snapshot back as a new file: the copy is the old file's, which the far link still leads to;
        // never offered back at result, and older once a finished job wrote over that file.
        SBackupCase{"written whole, a snapshot kept, killed, the snapshot put back as a new file",
            {{"result"}, {"~snapshot"}, {"result", kKilled}, {"~replace"}},
            "result: #3: old contents of another file; | far: incomplete, its old contents elsewhere;"},
        SBackupCase{"written whole, a snapshot kept, killed, the snapshot put back as a new file, written whole "
                    "through the far link",
            {{"result"}, {"~snapshot"}, {"result", kKilled}, {"~replace"}, {"far"}},
            "result: #3: older; | far: #3: older;"},
        // A mark copied from another file says nothing of this one.
        SBackupCase{"another file's mark put on it, killed, written whole through the far link",
            {{"~foreign"}, {"result", kKilled}, {"far"}}, "result: #2: older; | far: #2: older;"},
        // Nor does a mark that someone else could have set when the copy was made, once only its user may write it.
        SBackupCase{"a mark its group could have set, killed, made private, written whole through the far link",
            {{"~forged"}, {"result", kKilled}, {"~private"}, {"far"}}, "result: #2: older; | far: #2: older;"},
        // The second kill's copy holds an incomplete state that the finished job wrote over too: older through every
        // name.
        SBackupCase{"two kills, then written whole through the other name",
            {{"result", kKilled}, {"result", kKilled}, {"other"}},
            "result: #1: older; #2: older; | far: #1: older; #2: older;"},
        // The flush of the new contents failed and so did the put-back (or it was killed): the file is neither, and
        // the copy of what it held is the only one, through each name.
        SBackupCase{"the flush fails, then the put-back", {{"result", EEnd::FlushFailsPutBackFails}},
            "result: #1: old contents of the incomplete file; | far: incomplete, its old contents elsewhere;"},
        SBackupCase{"the disk is full at the flush, then the put-back fails", {{"result", EEnd::FullPutBackFails}},
            "result: #1: old contents of the incomplete file; | far: incomplete, its old contents elsewhere;"},
        SBackupCase{"the flush fails, the put-back is killed", {{"result", EEnd::FlushFailsPutBackKilled}},
            "result: #1: old contents of the incomplete file; | far: incomplete, its old contents elsewhere;"},
        // The file was marked whole over the copy's contents, but that mark may not be on the disk: the put-back
        // says "rewriting" again before it writes, so the copy stays the way back, never called deletable.
        SBackupCase{"the flush of the whole mark fails, the put-back is killed",
            {{"result", EEnd::WholeMarkFlushFailsPutBackKilled}},
            "result: #1: old contents of the incomplete file; | far: incomplete, its old contents elsewhere;"},
        SBackupCase{"through the far link, the flush fails, then the put-back", {{"far", EEnd::FlushFailsPutBackFails}},
            "result: incomplete, its old contents elsewhere; | far: #1: old contents of the incomplete file;"},
        SBackupCase{"the flush fails, then the put-back, then written whole through the far link",
            {{"result", EEnd::FlushFailsPutBackFails}, {"far"}}, "result: #1: older; | far: #1: older;"},
        // Killed once the new contents were on the disk: its copy holds what a finished write replaced.
        SBackupCase{"killed after the file was written whole", {{"result", EEnd::KilledWhole}},
            "result: #1: older; | far: #1: older;"},
        // A later kill leaves the file incomplete again: only its own copy holds the last whole contents, the first
        // is neither offered back nor called deletable any more.
        SBackupCase{"killed after the file was written whole, then killed while writing",
            {{"result", EEnd::KilledWhole}, {"result", kKilled}},
            "result: #1: earlier contents; #2: old contents of the incomplete file; | far: incomplete, its old "
            "contents elsewhere;"},
        SBackupCase{"killed after the file was written whole, then killed while writing through the far link",
            {{"result", EEnd::KilledWhole}, {"far", kKilled}},
            "result: #1: earlier contents; incomplete, its old contents elsewhere; | far: #2: old contents of the "
            "incomplete file;"},
        SBackupCase{"killed at result, moved aside, a new file at result written whole",
            {{"result", kKilled}, {"~aside"}, {"result"}},
            "result: #1: old contents of another file; | far: incomplete, its old contents elsewhere;"},
        SBackupCase{"killed at result, then replaced whole by a rename", {{"result", kKilled}, {"~alone"}, {"result"}},
            "result: #1: older; | far:"},
        SBackupCase{"killed at result, restored by hand, killed again",
            {{"result", kKilled}, {"~restore"}, {"result", kKilled}},
            "result: #3: old contents of the incomplete file; | far: incomplete, its old contents elsewhere;"},
        // Put back and its copy deleted, the file is whole again, through every name.
        SBackupCase{"killed at result, restored by hand", {{"result", kKilled}, {"~restore"}}, "result: | far:"},
        SBackupCase{
            "killed through the far link, restored by hand", {{"far", kKilled}, {"~restore"}}, "result: | far:"},
        // The second kill damages the file again: its copy holds the only good contents, whichever name it lies
        // beside, and the file is incomplete through both.
        SBackupCase{"killed at result, restored by hand, killed through the far link",
            {{"result", kKilled}, {"~restore"}, {"far", kKilled}},
            "result: incomplete, its old contents elsewhere; | far: #3: old contents of the incomplete file;"},
        SBackupCase{"killed through the far link, restored by hand, killed at result",
            {{"far", kKilled}, {"~restore"}, {"result", kKilled}},
            "result: #3: old contents of the incomplete file; | far: incomplete, its old contents elsewhere;"},
        // The file holds what the earlier copy holds, whole: the next killed job's copy holds it too, and both are
        // offered back, neither called deletable.
        SBackupCase{"killed at result, copied back by hand, the copy kept, killed at result",
            {{"result", kKilled}, {"~copyback"}, {"result", kKilled}},
            "result: #1: old contents of the incomplete file; #3: old contents of the incomplete file; | far: "
            "incomplete, its old contents elsewhere;"},
        SBackupCase{"killed at result, copied back by hand, the copy kept, killed through the far link",
            {{"result", kKilled}, {"~copyback"}, {"far", kKilled}},
            "result: #1: old contents of the incomplete file; | far: #3: old contents of the incomplete file;"},
        SBackupCase{"written whole, then killed", {{"result"}, {"result", kKilled}},
            "result: #2: old contents of the incomplete file; | far: incomplete, its old contents elsewhere;"},
        SBackupCase{"killed at result, looked at through its other name beside it", {{"result", kKilled}},
            "result: #1: old contents of the incomplete file; | far: incomplete, its old contents elsewhere;", "other",
            "other: #1: old contents of the incomplete file;"},
        SBackupCase{"killed at result, the folder moved, killed again",
            {{"result", kKilled}, {"~move"}, {"moved", kKilled}},
            "result: | far: incomplete, its old contents elsewhere;", "moved",
            "moved: #1: old contents of the incomplete file; #3: copy of the incomplete file;"}),
    [](testing::TestParamInfo<SBackupCase> const& info) { return "Case" + std::to_string(info.index); });

TEST_P(BackupsByTheFile, AreToldByTheFileTheyWereMadeOf)
{
    SBackupCase const& c = GetParam();
    std::map<std::string, std::string> madeBy;
    playWithFarLink(c.steps, madeBy);
    EXPECT_EQ(look("result", madeBy) + " | " + look("far", madeBy), c.told);
    if (c.alsoThrough != nullptr) {
        EXPECT_EQ(look(c.alsoThrough, madeBy), c.alsoTold);
    }
}

// A job's own report tells the copies its look named before the password, judged the same way, whichever name it
// wrote through: once it has written the file whole, those of what it wrote over as no longer needed, with their
// paths; where its flush and its put-back failed, its own copy as the only one of the file's last whole contents,
// never as older. The last step of each case is the job whose report is read.
class TheJobsReport : public BackupsByTheFile
{
};

INSTANTIATE_TEST_SUITE_P(Cases, TheJobsReport,
    testing::Values(SBackupCase{"killed at result, then written whole through its other name",
                        {{"result", kKilled}, {"other"}}, "other: #1: older;"},
        SBackupCase{"killed at result, then written whole through a link in another folder",
            {{"result", kKilled}, {"far"}}, "far: #1: older;"},
        SBackupCase{"killed through the far link, then written whole at result", {{"far", kKilled}, {"result"}},
            "result: #1: older;"},
        SBackupCase{"the flush fails, then the put-back", {{"result", EEnd::FlushFailsPutBackFails}},
            "result: #1: old contents of the incomplete file;"},
        SBackupCase{"the disk is full at the flush, then the put-back fails", {{"result", EEnd::FullPutBackFails}},
            "result: #1: old contents of the incomplete file;"},
        SBackupCase{"through the far link, the flush fails, then the put-back", {{"far", EEnd::FlushFailsPutBackFails}},
            "far: #1: old contents of the incomplete file;"}),
    [](testing::TestParamInfo<SBackupCase> const& info) { return "Case" + std::to_string(info.index); });

TEST_P(TheJobsReport, NamesWhatItsLookNamed)
{
    SBackupCase const& c = GetParam();
    std::map<std::string, std::string> madeBy;
    playWithFarLink({c.steps.begin(), c.steps.end() - 1}, madeBy);
    SBackupStep const& last = c.steps.back();
    ASSERT_GE(expectedExit(last.end), 0) << "a killed job gives no report";
    std::string const in = cipherOf(randomBytes(1u << 20, 30), "cipher");
    injectFaultsOf(last.end);
    useHooks({false, nullptr, nullptr, faultAt});
    JobCallback callback;
    Result2 const result = decrypt(job(in, nameOf(last.through)), &callback);
    useHooks({});
    EXPECT_EQ(result.primary, last.end == EEnd::Finishes ? nimbral::gen::Result{} : thisapp::codes::OutputInBackup);
    for (char const* folder : {"out", "far"}) {
        for (std::string const& backup : backupsIn(folder))
            madeBy.emplace(backup, "#" + std::to_string(c.steps.size()));
    }
    ASSERT_EQ(callback.sideFiles.size(), 1u);
    EXPECT_EQ(toldOf(last.through, callback.sideFiles.front(), madeBy), c.told);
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
    std::string const lureDigest(64, 'e');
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
    mark.digest = lureDigest;
    mark.file = thisapp::internal::SFileId::fromStat(file);
    mark.copyFolder = thisapp::internal::SFileId::fromStat(folder);
    std::string const contents = mark.text();
    ASSERT_EQ(::setxattr(m_out.c_str(), thisapp::internal::kContentsMark, contents.data(), contents.size(), 0), 0);
    std::string const lure = write(std::string("out/") + kLure, {1, 2, 3});
    fs::permissions(lure, fs::perms(0600));
    std::string const origin = thisapp::internal::SBackupOrigin{mark.file, lureDigest, lureDigest,
        thisapp::SFileStamp::of(statOf(lure)),
        {}}.text();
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
