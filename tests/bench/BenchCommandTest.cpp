// qv-bench run as a developer runs it: its exit status and what it prints.

#include "ForkedChild.h"
#include "OthersLock.h"
#include "PrivateMount.h"
#include "ScopedTimeZone.h"
#include "TempDir.h"

#include "thisapp/ContentsMarks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct SRun
{
    bool finished = false; // false: still running at the deadline, and killed
    int status = -1; // the exit status
    std::string out;
    std::string err;
};

class BenchCommand : public testing::Test
{
protected:
    // Starts the program with stderr into the folder's "stderr" and stdout into stdoutFile, from its start, or into a
    // pipe whose reading end *readEnd gets where stdoutFile is empty. tmpdir: the TMPDIR it sees, where not empty.
    // 0 where it cannot be started.
    pid_t start(std::vector<std::string> args, std::string const& stdoutFile, int* readEnd = nullptr,
        std::string const& tmpdir = {})
    {
        args.insert(args.begin(), QV_BENCH_PROGRAM);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            if (tmpdir.empty() || std::strncmp(*variable, "TMPDIR=", 7) != 0)
                variables.emplace_back(*variable);
        }
        if (!tmpdir.empty())
            variables.push_back("TMPDIR=" + tmpdir);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int pipeEnds[2] = {-1, -1};
        bool const piped = stdoutFile.empty();
        if (piped) {
            EXPECT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        posix_spawn_file_actions_addopen(&actions, 2, m_dir.path("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t child = 0;
        int const spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (piped) {
            ::close(pipeEnds[1]);
            if (spawned == 0 && readEnd != nullptr)
                *readEnd = pipeEnds[0];
            else
                ::close(pipeEnds[0]);
        }
        return spawned == 0 ? child : 0;
    }

    // stdoutFile: the file stdout writes, from its start; a pipe the test reads where it is empty.
    SRun run(std::vector<std::string> args, std::string const& stdoutFile, std::string const& tmpdir = {})
    {
        bool const piped = stdoutFile.empty();
        int readEnd = -1;
        pid_t const child = start(std::move(args), stdoutFile, &readEnd, tmpdir);
        SRun result;
        if (readEnd >= 0) {
            result.out = readToTheEnd(readEnd);
            ::close(readEnd);
        }
        if (child == 0)
            return result;

        int status = 0;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        result.finished = WIFEXITED(status);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (!piped)
            result.out = m_dir.read("stdout");
        result.err = m_dir.read("stderr");
        return result;
    }

    SRun run(std::vector<std::string> args) { return run(std::move(args), m_dir.path("stdout")); }

    static std::string readToTheEnd(int fd)
    {
        std::string all;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
            all.append(buffer, static_cast<std::size_t>(got > 0 ? got : 0));
        return all;
    }

    // What qv-bench says when the system refuses the output with err.
    static std::string outputRefusal(int err)
    {
        return "The output file cannot be written (error: 5/216,3/" + std::to_string(err) + ")";
    }

    std::string file(std::string const& name, std::string const& bytes = std::string(5000, 'q'))
    {
        return m_dir.write(name, bytes);
    }

    TempDir m_dir;
};

} // namespace

TEST_F(BenchCommand, HelpPrintsTheUsageWithSuccess)
{
    for (char const* help : {"--help", "-h"}) {
        SRun const r = run({help});
        ASSERT_TRUE(r.finished) << help;
        EXPECT_EQ(r.status, 0) << help;
        EXPECT_EQ(r.out.rfind("usage:\n", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "") << help;
    }
}

TEST_F(BenchCommand, AMistakenCommandLineIsRefusedWithTheUsage)
{
    SRun const r = run({"suite", "--alg", "AES-256", "804"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("qv-bench: unexpected argument 804\nusage:\n", 0), 0u) << r.err;
}

// A suite whose files would not fit where it puts them is refused before it writes anything there: one far too large,
// and one that needs a single page more than the room there is (a tmpfs of a known size, mounted in a child of its
// own, so that the room is not shared with anything else).
TEST_F(BenchCommand, ASuiteThatDoesNotFitItsScratchRoomIsRefused)
{
    // --size-mib 1 with --repeat 1 needs three times its size and four pages.
    constexpr std::uint64_t kOnePageShort = 3 * (1u << 20) + 4 * 4096 - 4096;
    std::string const tmpfsSize = "size=" + std::to_string(kOnePageShort);
    struct SCase
    {
        char const* what;
        std::vector<std::string> args;
        bool inTmpfs;
        std::string refusal;
    };
    SCase const cases[] = {
        {"far too large", {"suite", "--size-mib", "999999999", "--alg", "804"}, false,
            "qv-bench: --size-mib 999999999 with --repeat 3 needs 3999999997 MiB in "},
        {"one page more than the room", {"suite", "--size-mib", "1", "--repeat", "1", "--alg", "804"}, true,
            "qv-bench: --size-mib 1 with --repeat 1 needs 4 MiB in "},
    };
    for (SCase const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const scratch = m_dir.path("scratch");
        std::filesystem::remove_all(scratch);
        ASSERT_EQ(::mkdir(scratch.c_str(), 0700), 0);
        // The status, what it wrote on stdout and stderr, and whether the scratch folder stayed empty.
        auto const refused = [&] {
            SRun const r = run(c.args, m_dir.path("stdout"), scratch);
            return std::to_string(r.finished ? r.status : -1) + "|" + r.out + "|" + r.err + "|"
                + (std::filesystem::is_empty(scratch) ? "empty" : "written");
        };
        std::string const told
            = c.inTmpfs ? jobtest::inPrivateTmpfs(scratch, 0, tmpfsSize.c_str(), refused) : refused();
        if (told.empty())
            GTEST_SKIP() << "the system lets no child mount a tmpfs of its own";
        std::string const expected = "2||" + c.refusal + scratch + ", which has ";
        EXPECT_EQ(told.rfind(expected, 0), 0u) << told;
        if (c.inTmpfs) {
            EXPECT_NE(told.find(", which has 3 MiB free;"), std::string::npos) << told;
        }
        EXPECT_NE(told.find(" MiB free; give a smaller size, or set TMPDIR to a folder with more room\n|empty"),
            std::string::npos)
            << told;
    }
}

// A suite ended by a signal, as kill or a shutdown ends it (SIGTERM) or Ctrl-C (SIGINT), takes its scratch folder
// with it, and ends as that signal ends a process.
TEST_F(BenchCommand, ASuiteEndedByASignalLeavesNoScratchFolder)
{
    for (int const signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(::strsignal(signal));
        std::string const scratch = m_dir.path("scratch");
        std::filesystem::remove_all(scratch);
        ASSERT_EQ(::mkdir(scratch.c_str(), 0700), 0);
        pid_t const child
            = start({"suite", "--size-mib", "4", "--repeat", "100"}, m_dir.path("stdout"), nullptr, scratch);
        ASSERT_GT(child, 0);

        // Signalled while its jobs run: once the first encryption has put its output in the scratch folder.
        bool running = true;
        auto const ciphertextWritten = [&] {
            for (auto const& folder : std::filesystem::directory_iterator(scratch)) {
                if (std::filesystem::exists(folder.path() / "cipher"))
                    return true;
            }
            return false;
        };
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        int status = 0;
        while (running && !ciphertextWritten() && std::chrono::steady_clock::now() < deadline) {
            running = ::waitpid(child, &status, WNOHANG) == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(running) << "the suite ended before its first job: " << m_dir.read("stderr");
        ::kill(child, signal);
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        EXPECT_TRUE(std::filesystem::is_empty(scratch));
    }
}

// Each refusal is worded before its codes: in the words of its code where it has some, else as a failed job.
TEST_F(BenchCommand, EveryRefusedJobSaysWhyInWords)
{
    std::string const plain = file("plain");
    std::string const notAFolder = file("not-a-folder");
    ASSERT_EQ(::symlink(m_dir.path("nowhere").c_str(), m_dir.path("dangling").c_str()), 0);
    std::string const zeros16 = std::string(32, '0');
    std::string const zeros32 = std::string(64, '0');
    std::string const blowfishKey = std::string(112, '0');
    ASSERT_EQ(run({"encrypt", "--alg", "804", "--password", "pw", plain, m_dir.path("pw.enc")}).status, 0);
    ASSERT_EQ(run({"encrypt", "--alg", "804", "--key", blowfishKey, "--iv", std::string(16, '0'), plain,
                      m_dir.path("key.enc")})
                  .status,
        0);

    struct SCase
    {
        char const* name;
        std::vector<std::string> args;
        std::string said;
    };
    SCase const cases[] = {
        {"key of the wrong length",
            {"encrypt", "--alg", "AES-256", "--key", "0011", "--iv", zeros16, plain, m_dir.path("a")},
            "Failed to encrypt file. (error: 5/4040)"},
        {"IV of the wrong length",
            {"encrypt", "--alg", "AES-256", "--key", zeros32, "--iv", "00", plain, m_dir.path("a")},
            "Failed to encrypt file. (error: 5/4041)"},
        // The output's refusals speak of the output, not of the job, whose input was fine.
        {"output under a file", {"encrypt", "--alg", "804", "--password", "pw", plain, notAFolder + "/out"},
            outputRefusal(ENOTDIR)},
        {"output folder a dangling link",
            {"encrypt", "--alg", "804", "--password", "pw", plain, m_dir.path("dangling/out")}, outputRefusal(ENOTDIR)},
        // sysfs takes no new file from anyone, the superuser included.
        {"output where no file can be made",
            {"decrypt", "--alg", "804", "--password", "pw", m_dir.path("pw.enc"), "/sys/out"}, outputRefusal(EACCES)},
        {"output path ending in a slash",
            {"decrypt", "--alg", "804", "--password", "pw", m_dir.path("pw.enc"), m_dir.path("folder/")},
            "The output path ends with a slash and names a folder, not a file (error: 5/217)"},
        {"wrong password", {"decrypt", "--alg", "804", "--password", "wrong", m_dir.path("pw.enc"), m_dir.path("b")},
            "Wrong password or algorithm, or the file is damaged (error: 5/4003)"},
        {"wrong key",
            {"decrypt", "--alg", "804", "--key", std::string(111, '0') + "1", "--iv", std::string(16, '0'),
                m_dir.path("key.enc"), m_dir.path("b")},
            "Wrong key, IV or algorithm, or the file is damaged (error: 5/4003)"},
    };
    for (SCase const& c : cases) {
        SRun const r = run(c.args);
        ASSERT_TRUE(r.finished) << c.name;
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, "qv-bench: " + c.said + "\n") << c.name;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

// The output's missing folders are made before the job, as the window makes them, and stay: a job into new folders
// runs as it would into an existing one.
TEST_F(BenchCommand, TheOutputsMissingFoldersAreMadeBeforeTheJob)
{
    std::string const plain = file("plain");
    std::string const encrypted = m_dir.path("new/deeper/out.enc");
    SRun const there = run({"encrypt", "--alg", "804", "--password", "pw", plain, encrypted});
    ASSERT_TRUE(there.finished);
    EXPECT_EQ(there.status, 0) << there.err;
    SRun const back = run({"decrypt", "--alg", "804", "--password", "pw", encrypted, m_dir.path("back/plain")});
    ASSERT_TRUE(back.finished);
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(m_dir.read("back/plain"), std::string(5000, 'q'));
}

// An output that another job or program holds a write lock on is refused before the job, as the window refuses it
// before it asks for the password, and keeps its contents. (With a second link, the job itself would write the file in
// place and wait a minute for the lock.)
TEST_F(BenchCommand, AnOutputSomeoneWritesIsRefusedBeforeTheJob)
{
    using qvtest::ELockKind;
    std::string const plain = file("plain");
    std::string const job
        = "Another job is writing the output file right now; start this one once it has finished (error: 5/221)";
    std::string const program = "Another program has locked the output file for writing; start this job once it has "
                                "released it (error: 5/223)";
    struct SCase
    {
        char const* name;
        qvtest::SOthersLock lock;
        std::string said;
    };
    SCase const cases[] = {
        {"another job's locks", {ELockKind::DescriptionRecord, true, true}, job},
        // The kind of a lock says nothing of who holds it: without a claim, it is a program's.
        {"another program's lock of its open file description", {ELockKind::DescriptionRecord, true}, program},
        {"another program's lock", {ELockKind::ProcessRecord, true}, program},
        {"another program's exclusive flock", {ELockKind::Flock, true}, program},
    };
    for (SCase const& c : cases) {
        std::string const out = file("out", "old contents");
        ::unlink(m_dir.path("other").c_str());
        ASSERT_EQ(::link(out.c_str(), m_dir.path("other").c_str()), 0);
        thisapp::internal::CWriteClaim claim;
        nimbral::io::CUniqueFd held = qvtest::takeLock(out, c.lock, claim);
        ASSERT_TRUE(held.valid()) << c.name;

        SRun const r = run({"encrypt", "--alg", "804", "--password", "pw", plain, out});
        held.reset();

        ASSERT_TRUE(r.finished) << c.name;
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, "qv-bench: " + c.said + "\n") << c.name;
        EXPECT_EQ(m_dir.read("out"), "old contents") << c.name;
    }
}

namespace {

std::string contentsOf(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A forked child that holds lock on file until said stands in the file at watched, and for a while after, in which the
// job tries again and again (every 50 ms); then it ends. -1 where it could not take the lock.
pid_t holdUntilSaid(
    std::string const& file, qvtest::SOthersLock const& lock, std::string const& watched, std::string const& said)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    pid_t const holder = qvtest::startChild([&] {
        thisapp::internal::CWriteClaim claim;
        nimbral::io::CUniqueFd const held = qvtest::takeLock(file, lock, claim);
        char const answer = held ? 'y' : 'n';
        if (::write(ready[1], &answer, 1) != 1 || !held)
            return 1;
        // At most the minute a job waits.
        for (int poll = 0; poll < 6000 && contentsOf(watched).find(said) == std::string::npos; ++poll)
            ::usleep(10000);
        ::usleep(500000);
        return 0;
    });
    ::close(ready[1]);
    char answer = 0;
    bool const holds = holder > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
    if (!holds && holder > 0)
        qvtest::killChild(holder);
    return holds ? holder : -1;
}

} // namespace

// A job that writes its output in place waits for a reader's lock; it says so once, however many times it asks again,
// and writes the output once the reader is gone.
TEST_F(BenchCommand, AWaitForALockIsSaidOnce)
{
    std::string const plain = file("plain");
    std::string const out = file("out", "old contents");
    ASSERT_EQ(::link(out.c_str(), m_dir.path("other").c_str()), 0);
    std::string const waiting
        = "qv-bench: Saving the output file: waiting for another program to release its lock on it\n";
    pid_t const holder = holdUntilSaid(out, {qvtest::ELockKind::Flock, false}, m_dir.path("stderr"), waiting);
    ASSERT_GT(holder, 0);

    SRun const r = run({"encrypt", "--alg", "804", "--password", "pw", plain, out});
    int status = 0;
    bool const holderEnded = qvtest::awaitChild(holder, std::chrono::minutes(1), status);

    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, waiting);
    EXPECT_TRUE(holderEnded);
    EXPECT_NE(m_dir.read("out"), "old contents");
    EXPECT_EQ(m_dir.read("other"), m_dir.read("out"));
}

// A backup copy of old contents beside the output is named on stderr, in the words the window uses, before the job
// and after it, and left alone. Once a job has written the output whole, copying it back is no longer a restore, for
// that job and for every later run; a copy left after that keeps the restore words until a job writes past it too.
TEST_F(BenchCommand, ABackupCopyBesideTheOutputIsNamed)
{
    qvtest::ScopedTimeZone const utc("UTC0");
    std::string const plain = file("plain");
    file("out", "older");
    std::string const backup = file("out.quorvane-backup-abcdEFGH", std::string(1500, 'o'));
    timespec const made[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, backup.c_str(), made, 0), 0);
    std::vector<std::string> const job = {"encrypt", "--alg", "804", "--password", "pw", plain, m_dir.path("out")};
    SRun const r = run(job);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 0);
    std::string const held = "qv-bench: " + backup
        + " (1KB 476B, made 2001-09-09 01:46:40) holds what the output file held before a job that did not finish.\n";
    std::string const older = "qv-bench: " + backup
        + " (1KB 476B, made 2001-09-09 01:46:40) holds older contents than a job that finished has since written to "
          "the "
          "output file, and may be deleted.\n";
    std::string const restore
        = "qv-bench: Copy it back over the output file to restore those contents, then delete it; or just delete it.\n";
    EXPECT_EQ(r.err, held + restore + older);
    EXPECT_EQ(m_dir.read("out.quorvane-backup-abcdEFGH"), std::string(1500, 'o'));

    SRun const again = run(job);
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, older + older);

    std::string const later = file("out.quorvane-backup-ijklMNOP", std::string(2500, 'l'));
    timespec const laterMade[2] = {{1000003600, 0}, {1000003600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, later.c_str(), laterMade, 0), 0);
    std::string const laterOlder = "qv-bench: " + later
        + " (2KB 452B, made 2001-09-09 02:46:40) holds older contents than a job that finished has since written to "
          "the "
          "output file, and may be deleted.\n";
    SRun const third = run(job);
    ASSERT_TRUE(third.finished);
    EXPECT_EQ(third.status, 0);
    EXPECT_EQ(third.err,
        "qv-bench: " + later
            + " (2KB 452B, made 2001-09-09 02:46:40) holds what the output file held before a job that did not "
              "finish.\n"
            + restore + older + older + laterOlder);
    EXPECT_EQ(m_dir.read("out.quorvane-backup-ijklMNOP"), std::string(2500, 'l'));
}

// A file that a job killed while writing over it left incomplete is told so whichever of its names is given: here its
// second name in the same folder, beside which no copy lies; the copy beside its first name is the one named. Once the
// job has written the file whole, its result names that copy again, as no longer needed.
TEST_F(BenchCommand, AnIncompleteFileIsToldThroughItsOtherName)
{
    using thisapp::internal::SContentsMark;
    using thisapp::internal::SFileId;
    qvtest::ScopedTimeZone const utc("UTC0");
    std::string const plain = file("plain");
    std::string const out = file("out.enc", "half written");
    ASSERT_EQ(::chmod(out.c_str(), 0644), 0);
    ASSERT_EQ(::link(out.c_str(), m_dir.path("link.enc").c_str()), 0);
    std::string const backup = file("out.enc.quorvane-backup-abcdEFGH", std::string(1500, 'o'));
    ASSERT_EQ(::chmod(backup.c_str(), 0600), 0);
    timespec const made[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, backup.c_str(), made, 0), 0);
    auto const idOf = [](std::string const& path) {
        struct stat info
        {
        };
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return SFileId::fromStat(info);
    };
    SContentsMark rewriting;
    rewriting.state = SContentsMark::EState::Rewriting;
    rewriting.digest = std::string(64, 'a');
    rewriting.file = idOf(out);
    rewriting.copyFolder = idOf(m_dir.path());
    struct stat copy
    {
    };
    ASSERT_EQ(::stat(backup.c_str(), &copy), 0);
    std::string const origin = thisapp::internal::SBackupOrigin{rewriting.file, rewriting.digest, rewriting.digest,
        thisapp::SFileStamp::of(copy),
        {}}.text();
    ASSERT_EQ(::setxattr(backup.c_str(), thisapp::internal::kBackupOriginMark, origin.data(), origin.size(), 0), 0);
    std::string const contents = rewriting.text();
    ASSERT_EQ(::setxattr(out.c_str(), thisapp::internal::kContentsMark, contents.data(), contents.size(), 0), 0);

    SRun const r = run({"encrypt", "--alg", "804", "--password", "pw", plain, m_dir.path("link.enc")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
        "qv-bench: The output file is incomplete: a job that did not finish was writing over it. Its old contents are "
        "in "
            + backup
            + " (1KB 476B, made 2001-09-09 01:46:40).\n"
              "qv-bench: Copy it back over the output file to restore those contents, then delete it; or just delete "
              "it.\n"
              "qv-bench: "
            + backup
            + " (1KB 476B, made 2001-09-09 01:46:40) holds older contents than a job that finished has since written "
              "to the output file, and may be deleted.\n");
    EXPECT_EQ(m_dir.read("out.enc.quorvane-backup-abcdEFGH"), std::string(1500, 'o'));
}

// The plaintext of a decryption into a device or a pipe leaves no file whose length gives the figure.
TEST_F(BenchCommand, TheSpeedLineSaysWhenItHasNoFigure)
{
    std::string const plain = file("plain", std::string(100000, 'p'));
    SRun const encrypted = run({"encrypt", "--alg", "804", "--password", "pw", plain, m_dir.path("c.enc")});
    ASSERT_TRUE(encrypted.finished);
    ASSERT_EQ(encrypted.status, 0) << encrypted.err;
    EXPECT_NE(encrypted.out.find(" MB/s\n"), std::string::npos) << encrypted.out;
    EXPECT_EQ(encrypted.out.find("no MB/s figure"), std::string::npos) << encrypted.out;

    SRun const decrypted = run({"decrypt", "--alg", "804", "--password", "pw", m_dir.path("c.enc"), "/dev/null"});
    ASSERT_TRUE(decrypted.finished);
    EXPECT_EQ(decrypted.status, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, "no MB/s figure: the plaintext is not a regular file, so its length is unknown\n");
}

// The command's own lines never land in the output: where stdout is the output (a pipe through /dev/stdout, or a
// redirect to the output file that is written in place), the speed line goes to stderr.
TEST_F(BenchCommand, TheSpeedLineNeverGoesIntoTheOutput)
{
    std::string const plain = file("plain", std::string(20000, 'p'));
    struct SCase
    {
        char const* what;
        std::string output;
        std::string stdoutFile; // empty: a pipe
    };
    std::string const linked = file("linked", "");
    ASSERT_EQ(::link(linked.c_str(), m_dir.path("other link").c_str()), 0);
    SCase const cases[] = {
        {"a pipe through /dev/stdout", "/dev/stdout", ""},
        {"stdout redirected to the output file", linked, linked},
    };
    for (SCase const& c : cases) {
        SRun const encrypted = run({"encrypt", "--alg", "804", "--password", "pw", plain, c.output}, c.stdoutFile);
        ASSERT_TRUE(encrypted.finished) << c.what;
        ASSERT_EQ(encrypted.status, 0) << c.what << ": " << encrypted.err;
        EXPECT_NE(encrypted.err.find(" MB/s\n"), std::string::npos) << c.what << ": " << encrypted.err;
        std::string const cipher = c.stdoutFile.empty() ? encrypted.out : m_dir.read("linked");
        EXPECT_EQ(cipher.find("MB/s"), std::string::npos) << c.what;

        std::string const back = m_dir.path("back");
        SRun const decrypted = run({"decrypt", "--alg", "804", "--password", "pw", file("cipher", cipher), back});
        EXPECT_EQ(decrypted.status, 0) << c.what << ": " << decrypted.err;
        EXPECT_EQ(m_dir.read("back"), std::string(20000, 'p')) << c.what;
    }
}
