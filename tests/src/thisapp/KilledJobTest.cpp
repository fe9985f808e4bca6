// A job whose process is killed (SIGKILL: nothing of the program runs any more) leaves the output's folder as it was:
// no new file, no partial file holding plaintext, an existing output byte for byte the same. Where the output is
// written through a named temporary file instead, at most that one file remains.

#include "JobDriverFixture.h"

#include "thisapp/JobOutput.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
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
        m_child = ::fork();
        ASSERT_GE(m_child, 0);
        if (m_child == 0) {
            g_reportFd = pipeFds[1];
            thisapp::internal::setJobOutputTestHooks({named, reportAndWait});
            JobCallback callback;
            callback.onStart = at == EKillAt::Start ? reportAndWait : at == EKillAt::Midway ? report : nullptr;
            encrypting ? encrypt(data, &callback) : decrypt(data, &callback);
            ::_exit(1);
        }
        ::close(pipeFds[1]);
        // Kept open until the child is gone: a child killed midway reports again when it reaches the commit.
        m_reports = pipeFds[0];
        char mark = 0;
        ASSERT_EQ(::read(m_reports, &mark, 1), 1) << "the job ended before its kill point";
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
        for (;;) {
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
}

} // namespace
