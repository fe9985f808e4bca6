#include "logger/LogAppenderUtf8File.h"
#include "logger/LogLevel.h"
#include "logger/LogLineFormat.h"
#include "logger/LogRec.h"
#include "logger/LogSender.h"

#include "ForkedChild.h"
#include "LeaseHolder.h"
#include "io/UniqueFd.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using nimbral::gen::Result;
using nimbral::io::CUniqueFd;
using nimbral::logger::ELogLevel;
using nimbral::logger::LogAppenderUtf8File;
using nimbral::logger::internal::formatLogLine;
using nimbral::logger::internal::LogRec;
using nimbral::logger::internal::LogSender;

namespace {

std::string formatted(
    std::time_t time, unsigned long long pid, unsigned long long threadId, int level, char const* tag, char const* text)
{
    std::string line;
    formatLogLine(line, time, pid, threadId, level, tag, text);
    return line;
}

std::vector<std::string> readLines(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string readAll(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

long long fileSize(std::string const& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

int permissionBits(std::string const& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// Waits, in the writer's own 100 ms steps, until the condition holds; false after 20 seconds.
bool pollUntil(std::function<bool()> const& condition)
{
    for (int step = 0; step < 200; ++step) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

// Log files go under a temporary folder that also stands in as HOME.
class LogFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        if (const char* old = std::getenv("HOME"))
            m_oldHome = old;
        ::setenv("HOME", home().c_str(), 1);
    }
    void TearDown() override
    {
        if (m_oldHome)
            ::setenv("HOME", m_oldHome->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

    std::string home() const { return m_home.path().toStdString(); }
    std::string logPath() const { return home() + "/.quorvane.example/Quorvane/quorvane.log"; }

    static void appendLines(LogAppenderUtf8File& appender, int count, char const* text = "line")
    {
        for (int i = 0; i < count; ++i)
            appender.append(0, 1, 2, ELogLevel::Information, "test", text);
    }

private:
    QTemporaryDir m_home;
    std::optional<std::string> m_oldHome;
};

} // namespace

TEST(LogLineFormat, FieldsInTheirPlaces)
{
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 12;
    local.tm_hour = 9;
    local.tm_min = 15;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    const std::time_t time = std::mktime(&local);

    struct Case
    {
        std::time_t time;
        unsigned long long pid;
        unsigned long long threadId;
        int level;
        char const* tag;
        char const* text;
        char const* expected;
    };
    const Case cases[] = {
        {time, 812, 123145302839296ull, 2, "mainwindow", "Failed to encrypt/decrypt. Error: 5/4006",
            "[2026.12.12 09:15:07:000] [ERROR] [00812] [123145302839296] [mainwindow] Failed to encrypt/decrypt. "
            "Error: 5/4006"},
        {0, 7, 42, 3, "tag", "text", "[WARNG] [00007] [00000042] [tag] text"},
        {-1, 123456, 123456789, 6, "t", "x", "[TRACE] [123456] [123456789] [t] x"},
        {0, 1, 1, 4, "", "text", "[INFRM] [00001] [00000001] [] text"},
        {0, 1, 1, 1, nullptr, nullptr, "[FATAL] [00001] [00000001] [] "},
        {0, 1, 1, 9, "t", "x", "[00009] [00001] [00000001] [t] x"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(formatted(c.time, c.pid, c.threadId, c.level, c.tag, c.text), c.expected);
}

TEST_F(LogFile, LoggedRecordsReadBackInTheLineFormat)
{
    auto* sender = LogSender<char>::instance();
    sender->setLevel(ELogLevel::Debug);
    auto* appender = new LogAppenderUtf8File(1, logPath());
    ASSERT_EQ(sender->appenders().add(appender), (Result{0, 0}));
    ASSERT_EQ(appender->start(), (Result{0, 0}));
    EXPECT_EQ(appender->start(), (Result{0, 0})); // already running

    const std::time_t before = std::time(nullptr);
    unsigned long long workerThread = 0;
    {
        LogRec<char> rec(sender, ELogLevel::Error, "mainwindow");
        rec << "Failed to encrypt/decrypt. Error: " << nimbral::gen::Result2{{5, 4006}, {0, 0}};
    }
    std::thread worker([&] {
        workerThread = static_cast<unsigned long long>(pthread_self());
        LogRec<char> rec(sender, ELogLevel::Warning, "startEncrypt");
        rec << "UTF-8 text: \xc3\xa9t\xc3\xa9";
    });
    worker.join();
    {
        LogRec<char>(sender, ELogLevel::Trace, "hidden") << "above the threshold";
    }

    // Shut down as the application does: level off, registry cleared, creation reference given back.
    sender->setLevel(0);
    sender->appenders().clear();
    sender->release();
    const std::time_t after = std::time(nullptr);

    const std::vector<std::string> lines = readLines(logPath());
    ASSERT_EQ(lines.size(), 2u) << readAll(logPath());

    const std::regex form(
        R"(^\[(\d{4})\.(\d{2})\.(\d{2}) (\d{2}):(\d{2}):(\d{2}):000\] \[([A-Z]{5})\] \[(\d{5,})\] \[(\d{8,})\] \[([^\]]*)\] (.*)$)");
    struct Expected
    {
        char const* level;
        unsigned long long threadId;
        char const* tag;
        char const* text;
    };
    const Expected expected[] = {
        {"ERROR", static_cast<unsigned long long>(pthread_self()), "mainwindow",
            "Failed to encrypt/decrypt. Error: 5/4006,0/0"},
        {"WARNG", workerThread, "startEncrypt", "UTF-8 text: \xc3\xa9t\xc3\xa9"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, form)) << lines[i];
        std::tm stamp{};
        stamp.tm_year = std::stoi(m[1]) - 1900;
        stamp.tm_mon = std::stoi(m[2]) - 1;
        stamp.tm_mday = std::stoi(m[3]);
        stamp.tm_hour = std::stoi(m[4]);
        stamp.tm_min = std::stoi(m[5]);
        stamp.tm_sec = std::stoi(m[6]);
        stamp.tm_isdst = -1;
        const std::time_t written = std::mktime(&stamp);
        EXPECT_GE(written, before) << lines[i];
        EXPECT_LE(written, after) << lines[i];
        EXPECT_EQ(m[7], expected[i].level);
        EXPECT_EQ(std::stoull(m[8]), static_cast<unsigned long long>(getpid()));
        EXPECT_EQ(std::stoull(m[9]), expected[i].threadId);
        EXPECT_EQ(m[10], expected[i].tag);
        EXPECT_EQ(m[11], expected[i].text);
    }
}

TEST_F(LogFile, QueuedLinesAreWrittenAtShutDown)
{
    {
        LogAppenderUtf8File appender(1, logPath());
        ASSERT_EQ(appender.start(), (Result{0, 0}));
        appendLines(appender, 500);
    }
    EXPECT_EQ(readLines(logPath()).size(), 500u);

    // Also when the writer was never started.
    {
        LogAppenderUtf8File appender(1, logPath());
        appendLines(appender, 3);
    }
    EXPECT_EQ(readLines(logPath()).size(), 503u);
}

TEST_F(LogFile, MissingFolderIsCreatedBeforeTheFirstWrite)
{
    struct stat info
    {
    };
    ASSERT_NE(::stat((home() + "/.quorvane.example").c_str(), &info), 0);
    {
        LogAppenderUtf8File appender(1, logPath());
        ASSERT_EQ(appender.start(), (Result{0, 0}));
        appendLines(appender, 1);
    }
    EXPECT_EQ(readLines(logPath()), (std::vector<std::string>{"[INFRM] [00001] [00000002] [test] line"}));
}

// The log names the user's files: no other user may read it, whatever the umask.
TEST_F(LogFile, FileIsOwnerOnlyWhenCreatedAndTightenedWhenOpened)
{
    const mode_t oldMask = ::umask(022);
    {
        LogAppenderUtf8File appender(1, logPath());
        ASSERT_EQ(appender.start(), (Result{0, 0}));
        appendLines(appender, 1);
    }
    EXPECT_EQ(permissionBits(logPath()), 0600);

    ASSERT_EQ(::chmod(logPath().c_str(), 0644), 0);
    {
        LogAppenderUtf8File appender(1, logPath());
        ASSERT_EQ(appender.start(), (Result{0, 0}));
        appendLines(appender, 1);
    }
    EXPECT_EQ(permissionBits(logPath()), 0600);
    ::umask(oldMask);
}

// Starting only launches the writer: the file and its folder are made by the first batch, and a file that cannot be
// opened costs the lines of that batch, not the writer.
TEST_F(LogFile, StartLeavesTheFileToTheWriter)
{
    const std::string folder = home() + "/.quorvane.example";
    struct stat info
    {
    };
    {
        LogAppenderUtf8File appender(1, logPath());
        ASSERT_EQ(appender.start(), (Result{0, 0}));
    }
    EXPECT_NE(::stat(folder.c_str(), &info), 0) << "nothing logged, nothing made";

    // A plain file where the log folder should be.
    std::ofstream(folder) << "in the way";
    LogAppenderUtf8File appender(1, logPath());
    ASSERT_EQ(appender.start(), (Result{0, 0}));
    appendLines(appender, 1, "dropped while the way is blocked");
    ASSERT_EQ(::unlink(folder.c_str()), 0);
    appendLines(appender, 1, "written by the running writer");
    ASSERT_TRUE(pollUntil([&] {
        const std::vector<std::string> lines = readLines(logPath());
        return !lines.empty() && lines.back() == "[INFRM] [00001] [00000002] [test] written by the running writer";
    }));
}

TEST_F(LogFile, QueueHoldsAtMostTenThousandLines)
{
    LogAppenderUtf8File appender(1, logPath());
    appendLines(appender, 10001, "early"); // the writer is not running, so they all wait
    ASSERT_EQ(appender.start(), (Result{0, 0}));
    ASSERT_TRUE(pollUntil([&] { return readLines(logPath()).size() == 10000u; }));

    appendLines(appender, 1, "late"); // room again once the writer took its batch
    ASSERT_TRUE(pollUntil([&] { return readLines(logPath()).size() == 10001u; }));
    EXPECT_EQ(readLines(logPath()).back(), "[INFRM] [00001] [00000002] [test] late");
}

TEST_F(LogFile, FileOverTheLimitIsStartedAfresh)
{
    const std::string path = home() + "/quorvane.log";
    const std::string line = "[INFRM] [00001] [00000002] [test] line\n";
    struct Case
    {
        long long existingSize;
        long long expectedSize;
    };
    const Case cases[] = {
        {20000000, 20000000 + static_cast<long long>(line.size())},
        {20000001, static_cast<long long>(line.size())},
    };
    for (Case const& c : cases) {
        ::unlink(path.c_str());
        std::ofstream(path).close();
        ASSERT_EQ(::truncate(path.c_str(), c.existingSize), 0);
        {
            LogAppenderUtf8File appender(1, path);
            appendLines(appender, 1);
        }
        EXPECT_EQ(fileSize(path), c.expectedSize) << "from " << c.existingSize;
    }
}

TEST_F(LogFile, OpenFileGrownOverTheLimitIsTruncatedAtTheNextBatch)
{
    const std::string path = home() + "/quorvane.log";
    const std::string line = "[INFRM] [00001] [00000002] [test] line\n";
    LogAppenderUtf8File appender(1, path);
    ASSERT_EQ(appender.start(), (Result{0, 0}));
    appendLines(appender, 1);
    ASSERT_TRUE(pollUntil([&] { return fileSize(path) == static_cast<long long>(line.size()); }));

    ASSERT_EQ(::truncate(path.c_str(), 20000001), 0);
    appendLines(appender, 1);
    ASSERT_TRUE(pollUntil([&] { return fileSize(path) == static_cast<long long>(line.size()); }));
    EXPECT_EQ(readAll(path), line);
}

namespace {

// Far more than an appender that waits on nothing needs to end; one still running then waits on its path.
constexpr auto kBound = std::chrono::seconds(20);

const char kLoggedLine[] = "[INFRM] [00001] [00000002] [test] line";

// Logs a line through a started appender and ends it, in a forked child (as this process's user, or as the
// ordinary user where this process is root and ordinary is asked for): "ended" once the appender has ended, or why
// not. The bound turns an appender that waits for ever into a failure.
std::string logInChild(std::string const& path, bool ordinary = false)
{
    auto const logLine = [&path]() -> std::string {
        LogAppenderUtf8File appender(1, path);
        if (appender.start() != Result{0, 0})
            return "not started";
        appender.append(0, 1, 2, ELogLevel::Information, "test", "line");
        return "ended";
    };
    qvtest::SChildAnswer const answer = ordinary && qvtest::canSwitchUser()
        ? qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, logLine, kBound)
        : qvtest::runInChild(logLine, kBound);
    return answer.finished ? answer.text : "still running after " + std::to_string(kBound.count()) + " s";
}

// True when something reached the pipe that reader reads (opened without blocking).
bool pipeGotBytes(CUniqueFd const& reader)
{
    char byte = 0;
    return ::read(reader.get(), &byte, 1) > 0;
}

bool isLink(std::string const& path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

// A pipe at the log path is not the log: the writer neither waits in open() for a reader, which held the program at
// its end for ever, nor puts the lines into the pipe when something reads it.
TEST_F(LogFile, PipeAtThePathIsNotWritten)
{
    std::string const pipe = home() + "/pipe";
    std::string const path = home() + "/quorvane.log";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case
    {
        char const* name;
        bool link;
        bool read;
    };
    Case const cases[] = {
        {"a pipe nobody reads", false, false},
        {"a pipe something reads", false, true},
        {"a link to a pipe nobody reads", true, false},
        {"a link to a pipe something reads", true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(path.c_str());
        ASSERT_EQ(c.link ? ::symlink(pipe.c_str(), path.c_str()) : ::mkfifo(path.c_str(), 0600), 0);
        CUniqueFd const reader(c.read ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1);
        ASSERT_EQ(reader.valid(), c.read);

        EXPECT_EQ(logInChild(path), "ended");
        if (c.read) {
            EXPECT_FALSE(pipeGotBytes(reader));
        }
        EXPECT_EQ(isLink(path), c.link);
    }
}

// A link at the log path is written through to a regular file only. A device behind it (linking the log to
// /dev/null to silence it) is every user's: its mode stays as it was, whoever logs, even when the user who logs owns
// it and could change it. Root plays both users and makes each its node like /dev/null's; anyone else is the
// ordinary user, who cannot make a device node and makes a pipe of that mode instead (so does root where the system
// lets nobody make one).
TEST_F(LogFile, LinkAtThePathIsFollowedOnlyToARegularFile)
{
    ASSERT_EQ(::chmod(home().c_str(), 0755), 0);
    struct Target
    {
        char const* name;
        bool regular;
        int expectedMode;
    };
    Target const targets[] = {
        {"a node every user may write", false, 0666},
        {"a regular file of the user's own, readable by all", true, 0600},
    };
    int folders = 0;
    for (bool const ordinary : {true, false}) {
        if (!ordinary && !qvtest::canSwitchUser())
            GTEST_SKIP() << "the root half needs root: it makes a device node and logs to it as root";
        bool const asOther = ordinary && qvtest::canSwitchUser();
        uid_t const owner = asOther ? qvtest::kUnprivilegedUid : ::geteuid();
        gid_t const group = asOther ? qvtest::kUnprivilegedGid : ::getegid();
        for (Target const& t : targets) {
            SCOPED_TRACE(std::string(t.name) + (ordinary ? ", an ordinary user" : ", root"));
            std::string const folder = home() + "/case" + std::to_string(folders++);
            std::string const target = folder + "/target";
            std::string const path = folder + "/quorvane.log";
            ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
            bool pipe = false;
            if (t.regular)
                std::ofstream(target).close();
            else if (::mknod(target.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                pipe = ::mkfifo(target.c_str(), 0666) == 0;
            ASSERT_EQ(::chmod(target.c_str(), t.regular ? 0644 : 0666), 0);
            ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
            ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
            CUniqueFd const reader(pipe ? ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1);

            EXPECT_EQ(logInChild(path, ordinary), "ended");
            EXPECT_EQ(permissionBits(target), t.expectedMode);
            EXPECT_TRUE(isLink(path));
            if (t.regular) {
                EXPECT_EQ(readLines(target), std::vector<std::string>{kLoggedLine});
            }
            if (pipe) {
                EXPECT_FALSE(pipeGotBytes(reader));
            }
        }
    }
}

// Root's log at a path where another user's file stands goes into that file, which keeps its owner's mode.
TEST_F(LogFile, AnotherUsersFileKeepsItsMode)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs root: only root may write to another user's file of mode 0644";
    std::string const path = home() + "/quorvane.log";
    std::ofstream(path).close();
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chown(path.c_str(), qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid), 0);
    {
        LogAppenderUtf8File appender(1, path);
        appendLines(appender, 1);
    }
    EXPECT_EQ(permissionBits(path), 0644);
    EXPECT_EQ(readLines(path), std::vector<std::string>{kLoggedLine});
}

namespace {

// Runs a logging session in a forked child, as the ordinary user where asOther: its answer, or why there is none. A
// child that does not end within bound, or ends otherwise than normally, fails the test that asked.
std::string sessionInChild(std::function<std::string()> const& session, bool asOther, std::chrono::milliseconds bound)
{
    qvtest::SChildAnswer const answer = asOther
        ? qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, session, bound)
        : qvtest::runInChild(session, bound);
    if (!answer.finished)
        return "still running after " + std::to_string(bound.count()) + " ms";
    if (!WIFEXITED(answer.status) || WEXITSTATUS(answer.status) != 0)
        return "ended abnormally (status " + std::to_string(answer.status) + "): " + answer.text;
    return answer.text;
}

std::string leaseLine(char const* text)
{
    return std::string("[INFRM] [00001] [00000002] [logger] ") + text;
}

void logLeaseLine(LogAppenderUtf8File& appender, char const* text)
{
    appender.append(0, 1, 2, ELogLevel::Information, "logger", text);
}

// A log file of an existing session under another program's read lease, as the ordinary user (the file's owner, in
// a folder of its own) and as root. Runs row(asOther, path) for each user in turn.
class LogFileLease : public LogFile
{
protected:
    // The holder ends by itself, and well, once it was asked to let go and did.
    static void expectLetGoWhenAsked(pid_t holder)
    {
        int status = 0;
        ASSERT_TRUE(qvtest::awaitChild(holder, std::chrono::seconds(20), status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "holder status " << status;
    }

    void forEachUser(std::function<void(bool asOther, std::string const& path)> const& row)
    {
        ASSERT_EQ(::chmod(home().c_str(), 0755), 0);
        int folders = 0;
        for (bool const ordinary : {true, false}) {
            if (!ordinary && !qvtest::canSwitchUser())
                GTEST_SKIP() << "the root half needs root";
            bool const asOther = ordinary && qvtest::canSwitchUser();
            uid_t const owner = asOther ? qvtest::kUnprivilegedUid : ::geteuid();
            gid_t const group = asOther ? qvtest::kUnprivilegedGid : ::getegid();
            SCOPED_TRACE(ordinary ? "an ordinary user" : "root");
            std::string const folder = home() + "/lease" + std::to_string(folders++);
            std::string const path = folder + "/quorvane.log";
            ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
            std::ofstream(path).close();
            ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
            ASSERT_EQ(::chown(folder.c_str(), owner, group), 0);
            ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
            row(asOther, path);
            if (HasFatalFailure())
                return;
        }
    }
};

} // namespace

// The lines of a session wait for a lease holder that lets go when asked (the writer's failed open asked it), and
// are written, in their order, while the session runs; lines logged while they wait queue behind them.
TEST_F(LogFileLease, LinesWaitForAHolderThatLetsGo)
{
    forEachUser([&](bool asOther, std::string const& path) {
        pid_t const holder = qvtest::startLeaseHolder(path, 300, asOther);
        ASSERT_GT(holder, 0) << "could not take a read lease on " << path;
        auto const session = [&path]() -> std::string {
            LogAppenderUtf8File appender(1, path);
            if (appender.start() != Result{0, 0})
                return "not started";
            logLeaseLine(appender, "File logger was started.");
            logLeaseLine(appender, "second");
            std::this_thread::sleep_for(std::chrono::milliseconds(150)); // the writer has met the lease
            logLeaseLine(appender, "third");
            logLeaseLine(appender, "fourth");
            for (int step = 0; step < 50; ++step) {
                if (readLines(path).size() >= 4u)
                    return "written";
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return "not written within 5 s";
        };
        EXPECT_EQ(sessionInChild(session, asOther, kBound), "written");
        EXPECT_EQ(readLines(path),
            (std::vector<std::string>{
                leaseLine("File logger was started."), leaseLine("second"), leaseLine("third"), leaseLine("fourth")}));
        expectLetGoWhenAsked(holder);
    });
}

// Lines logged just before the end wait a moment for a holder that lets go at once.
TEST_F(LogFileLease, StopWaitsAMomentForAHolderThatLetsGo)
{
    forEachUser([&](bool asOther, std::string const& path) {
        pid_t const holder = qvtest::startLeaseHolder(path, 0, asOther);
        ASSERT_GT(holder, 0) << "could not take a read lease on " << path;
        auto const session = [&path]() -> std::string {
            LogAppenderUtf8File appender(1, path);
            if (appender.start() != Result{0, 0})
                return "not started";
            logLeaseLine(appender, "File logger was started.");
            logLeaseLine(appender, "last");
            return "ended";
        };
        EXPECT_EQ(sessionInChild(session, asOther, kBound), "ended");
        EXPECT_EQ(
            readLines(path), (std::vector<std::string>{leaseLine("File logger was started."), leaseLine("last")}));
        expectLetGoWhenAsked(holder);
    });
}

// While the lines wait, the queue still holds at most 10000: the newest beyond are dropped. The holder lets go only
// once the session has logged them all.
TEST_F(LogFileLease, WaitingLinesKeepTheQueueBound)
{
    forEachUser([&](bool asOther, std::string const& path) {
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        CUniqueFd const toldRead(told[0]);
        CUniqueFd toldWrite(told[1]);
        pid_t const holder = qvtest::startLeaseHolder(path, 0, asOther, toldRead.get());
        ASSERT_GT(holder, 0) << "could not take a read lease on " << path;
        auto const session = [&path, &toldWrite]() -> std::string {
            LogAppenderUtf8File appender(1, path);
            if (appender.start() != Result{0, 0})
                return "not started";
            logLeaseLine(appender, "first");
            std::this_thread::sleep_for(std::chrono::milliseconds(150)); // the writer has met the lease
            for (int i = 0; i < 10000; ++i)
                logLeaseLine(appender, "waiting");
            logLeaseLine(appender, "beyond the bound");
            if (::write(toldWrite.get(), "g", 1) != 1)
                return "could not tell the holder";
            for (int step = 0; step < 50; ++step) {
                if (readLines(path).size() >= 10000u)
                    return "written";
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return "not written within 5 s";
        };
        EXPECT_EQ(sessionInChild(session, asOther, kBound), "written");
        toldWrite.reset();
        std::vector<std::string> const lines = readLines(path);
        ASSERT_EQ(lines.size(), 10000u);
        EXPECT_EQ(lines.front(), leaseLine("first"));
        EXPECT_EQ(lines.back(), leaseLine("waiting"));
        expectLetGoWhenAsked(holder);
    });
}

// A holder that never lets go (the kernel would end its lease only after its lease-break-time, 45 s by default)
// costs the lines still waiting at the end, never the end: the session ends normally, well within 3 s.
TEST_F(LogFileLease, HolderThatNeverLetsGoCostsTheWaitingLinesNotTheExit)
{
    forEachUser([&](bool asOther, std::string const& path) {
        pid_t const holder = qvtest::startLeaseHolder(path, qvtest::kNeverLetsGo, asOther);
        ASSERT_GT(holder, 0) << "could not take a read lease on " << path;
        auto const session = [&path]() -> std::string {
            LogAppenderUtf8File appender(1, path);
            if (appender.start() != Result{0, 0})
                return "not started";
            logLeaseLine(appender, "File logger was started.");
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the writer waits on the lease
            logLeaseLine(appender, "last");
            return "ended";
        };
        EXPECT_EQ(sessionInChild(session, asOther, std::chrono::seconds(3)), "ended");
        EXPECT_EQ(readAll(path), "");
        qvtest::killChild(holder);
    });
}
