// This program's fcntl answers ENOLCK to every open-file-description lock (NoOfdLocks.cpp), as some network and FUSE
// file systems do; its socket and bind refuse Unix sockets when a case asks (RefusedSockets.cpp), as a sandbox may.
#include "JobDriverFixture.h"
#include "RefusedSockets.h"
#include "TruncateMoment.h"

#include "logger/LogLevel.h"
#include "logger/LogSender.h"
#include "thisapp/WriteClaim.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <signal.h>
#include <thread>

namespace {

using namespace jobtest;
using thisapp::internal::EInPlaceStep;

class NoLocks : public JobDriver, public testing::WithParamInterface<bool>
{
protected:
    void TearDown() override
    {
        qvtest::refuseUnixSockets(0, 0);
        JobDriver::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(Files, NoLocks, testing::Bool(),
    [](testing::TestParamInfo<bool> const& info) { return info.param ? "NamedFiles" : "UnnamedFiles"; });

// A file with other links is written in place under the write claim instead of the lock, rather than failing once
// the job has run; the job's report says what the claim keeps out (the log too), and nothing is left beside it.
TEST_P(NoLocks, AnOutputWithOtherLinksIsStillWrittenInPlace)
{
    nimbral::logger::internal::LogSender<char>::instance()->setLevel(nimbral::logger::ELogLevel::Warning);
    useHooks({GetParam()});
    Bytes const plain = randomBytes(100000, 1);
    std::string const in = write("plain", plain);
    std::string const out = write("out", randomBytes(5000, 2));
    fs::create_hard_link(out, path("other"));
    JobCallback callback;

    ASSERT_EQ(encrypt(job(in, out), &callback), Result2{});

    ASSERT_EQ(callback.notices, std::vector<thisapp::EOutputNotice>{thisapp::EOutputNotice::NoFileLocks});
    EXPECT_EQ(std::string(thisapp::outputNoticeText(callback.notices.front())),
        "The output file's file system has no file locks: only jobs on this computer were kept from writing it at "
        "the same time.");
    EXPECT_TRUE(logged("3 writeInPlace: The output file's file system has no file locks: only jobs on this computer "
                       "were kept from writing it at the same time."));
    EXPECT_EQ(read(path("other")), read(out));
    EXPECT_EQ(decrypt(job(out, path("back"))), Result2{});
    EXPECT_EQ(read(path("back")), plain);
    EXPECT_EQ(listing(), (std::vector<std::string>{"back", "other", "out", "plain"}));
}

// Where the write claim cannot be made either (a sandbox that refuses Unix sockets), the job still writes the output
// in place, as jobs did before the claim, rather than fail once it has run; its report and the log say that no other
// job was kept out, and the check before the secret lets the job through.
TEST_P(NoLocks, WithoutUnixSocketsTheOutputIsStillWrittenInPlace)
{
    nimbral::logger::internal::LogSender<char>::instance()->setLevel(nimbral::logger::ELogLevel::Warning);
    useHooks({GetParam()});
    Bytes const plain = randomBytes(100000, 1);
    std::string const in = write("plain", plain);
    struct SRefusal
    {
        char const* name;
        int socketErr;
        int bindErr;
    };
    for (SRefusal const refusal : {SRefusal{"no Unix sockets", EACCES, 0},
             SRefusal{"no such address family", EAFNOSUPPORT, 0}, SRefusal{"bind refused", 0, EPERM}}) {
        SCOPED_TRACE(refusal.name);
        std::string const out = write("out", randomBytes(5000, 2));
        fs::remove(path("other"));
        fs::create_hard_link(out, path("other"));
        qvtest::refuseUnixSockets(refusal.socketErr, refusal.bindErr);
        JobCallback callback;

        EXPECT_EQ(thisapp::checkJobFiles(job(in, out)), Result2{});
        ASSERT_EQ(encrypt(job(in, out), &callback), Result2{});

        qvtest::refuseUnixSockets(0, 0);
        ASSERT_EQ(callback.notices, std::vector<thisapp::EOutputNotice>{thisapp::EOutputNotice::NoFileLocksNorClaim});
        int const err = refusal.socketErr != 0 ? refusal.socketErr : refusal.bindErr;
        EXPECT_TRUE(logged("3 writeInPlace: " + std::string(thisapp::outputNoticeText(callback.notices.front()))
            + " Error: " + std::strerror(err) + " (3/" + std::to_string(err) + ")"));
        EXPECT_EQ(read(path("other")), read(out));
        EXPECT_EQ(decrypt(job(out, path("back"))), Result2{});
        EXPECT_EQ(read(path("back")), plain);
        EXPECT_EQ(listing(), (std::vector<std::string>{"back", "other", "out", "plain"}));
        fs::remove(path("back"));
    }
}

// The write's work after its backup copy is complete fails, as a failing device would, before anything of the
// output is overwritten.
int failOnceTheOldIsKept(EInPlaceStep step)
{
    return step == EInPlaceStep::OldKept ? EIO : 0;
}

// Under the write claim alone, a program that does not ask for locks may add to the output at any moment, the one
// between a failed write's look at the file's length and a cut at the old length included: a write in place that fails
// before it overwrites anything cuts nothing then, and what the program added stays.
TEST_P(NoLocks, AFailedWriteCutsNothingAProgramAdded)
{
    useHooks({GetParam(), nullptr, nullptr, failOnceTheOldIsKept});
    std::string const in = write("plain", randomBytes(100000, 1));
    Bytes const old = randomBytes(5000, 2);
    std::string const out = write("out", old);
    fs::create_hard_link(out, path("other"));
    Bytes const added = randomBytes(300, 3);
    ino_t const outInode = statOf(out).st_ino;
    bool appended = false;
    qvtest::actBeforeTruncate([&](int fd) {
        struct stat info
        {
        };
        if (::fstat(fd, &info) != 0 || info.st_ino != outInode)
            return false;
        std::ofstream(path("other"), std::ios::binary | std::ios::app)
            .write(reinterpret_cast<char const*>(added.data()), static_cast<std::streamsize>(added.size()));
        appended = true;
        return true;
    });

    Result2 const result = encrypt(job(in, out));
    qvtest::actBeforeTruncate(nullptr);

    EXPECT_EQ(result, fail(209, {3, EIO}));
    Bytes expected = old;
    if (appended)
        expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(read(out), expected);
    EXPECT_EQ(listing(), (std::vector<std::string>{"other", "out", "plain"}));
}

// The two jobs of one process, told apart in the step hook by the thread that runs each.
thread_local int t_job = 0;
std::mutex g_turnMutex;
std::condition_variable g_turnChanged;
bool g_firstMidway = false;
bool g_secondWaits = false;
bool g_secondDone = false;

// The first job stops once it has overwritten the first block of the output, until the second job waits for it (or,
// where nothing keeps the second out, until that one is done).
void holdTheFirstMidway(EInPlaceStep step)
{
    std::unique_lock<std::mutex> lock(g_turnMutex);
    if (t_job == 1 && step == EInPlaceStep::WritingNew) {
        g_firstMidway = true;
        g_turnChanged.notify_all();
        g_turnChanged.wait(lock, [] { return g_secondWaits || g_secondDone; });
    }
    if (t_job == 2 && step == EInPlaceStep::WaitingForLock) {
        g_secondWaits = true;
        g_turnChanged.notify_all();
    }
}

// Two jobs writing one hard-linked output at the same time, the first caught midway through its new contents: the
// second waits for the first, and the output ends as one job's output, whole, under both names.
TEST_P(NoLocks, TwoJobsAtOnceOnOneOutputNeverMixIt)
{
    useHooks({GetParam(), nullptr, holdTheFirstMidway, nullptr});
    // More than one copy block (1 MiB) each, so that the first is caught between two of its blocks.
    Bytes const firstPlain = randomBytes(5u << 19, 11);
    Bytes const secondPlain = randomBytes(3u << 19, 12);
    std::string const first = path("first");
    std::string const second = path("second");
    ASSERT_EQ(encrypt(job(write("first.plain", firstPlain), first)), Result2{});
    ASSERT_EQ(encrypt(job(write("second.plain", secondPlain), second)), Result2{});
    fs::create_directory(path("folder"));
    std::string const out = write("folder/out", randomBytes(100000, 3));
    fs::create_hard_link(out, path("folder/other"));
    g_firstMidway = g_secondWaits = g_secondDone = false;

    Result2 firstResult;
    std::thread firstJob([&] {
        t_job = 1;
        firstResult = decrypt(job(first, out));
    });
    {
        std::unique_lock<std::mutex> lock(g_turnMutex);
        g_turnChanged.wait(lock, [] { return g_firstMidway; });
    }
    Result2 secondResult;
    std::thread secondJob([&] {
        t_job = 2;
        secondResult = decrypt(job(second, out));
        std::lock_guard<std::mutex> lock(g_turnMutex);
        g_secondDone = true;
        g_turnChanged.notify_all();
    });
    firstJob.join();
    secondJob.join();

    EXPECT_EQ(firstResult, Result2{});
    EXPECT_EQ(secondResult, Result2{});
    EXPECT_TRUE(g_secondWaits);
    EXPECT_TRUE(read(out) == firstPlain || read(out) == secondPlain) << "a mix of " << read(out).size() << " bytes";
    EXPECT_EQ(read(path("folder/other")), read(out));
    EXPECT_EQ(namesIn(path("folder")), (std::vector<std::string>{"other", "out"}));
}

// A forked child that holds the write claim on file until it is killed, as a job writing it would; another user's
// where the test may switch users (the claim's name is the system's, the same for every user). -1 where it could not.
pid_t holdClaimInChild(std::string const& file)
{
    struct stat info
    {
    };
    if (::stat(file.c_str(), &info) != 0)
        return -1;
    return qvtest::startHolder([&] {
        if (qvtest::canSwitchUser() && !qvtest::becomeUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid))
            return false;
        // Held by the child until it is killed.
        static thisapp::internal::CWriteClaim claim;
        return claim.take(thisapp::internal::SFileId::fromStat(info)) == 0;
    });
}

// The job killed while it holds the claim (here a child that took it for the output) blocks no later job: the check
// before the secret refuses the output while the claim is held, and a job that waits for it goes on once its holder
// is killed.
TEST_P(NoLocks, AClaimDiesWithItsHolder)
{
    useHooks({GetParam(), nullptr, actOnceWaiting, nullptr});
    Bytes const plain = randomBytes(100000, 1);
    std::string const in = write("plain", plain);
    std::string const out = write("out", randomBytes(5000, 2));
    fs::create_hard_link(out, path("other"));
    pid_t holder = holdClaimInChild(out);
    ASSERT_GT(holder, 0);
    bool waited = false;
    g_onceWaiting = [&] {
        waited = true;
        qvtest::killChild(std::exchange(holder, -1));
    };

    EXPECT_EQ(thisapp::checkJobFiles(job(in, out)), fail(221));
    EXPECT_EQ(encrypt(job(in, out)), Result2{});
    EXPECT_TRUE(waited) << "the job did not wait for the claim";
    if (holder > 0)
        qvtest::killChild(holder);

    EXPECT_EQ(thisapp::checkJobFiles(job(in, out)), Result2{});
    EXPECT_EQ(read(path("other")), read(out));
    EXPECT_EQ(decrypt(job(out, path("back"))), Result2{});
    EXPECT_EQ(read(path("back")), plain);
}

// A job that waits for another's claim ends at once on Stop, the output as it was.
TEST_P(NoLocks, AJobWaitingForAClaimEndsOnStop)
{
    useHooks({GetParam(), nullptr, actOnceWaiting, nullptr});
    std::string const in = write("plain", randomBytes(100000, 1));
    std::string const out = write("out", randomBytes(5000, 2));
    fs::create_hard_link(out, path("other"));
    Bytes const old = read(out);
    pid_t const holder = holdClaimInChild(out);
    ASSERT_GT(holder, 0);
    auto const encryptor = thisapp::getEncryptor(job(in, out).alg);
    g_onceWaiting = [&encryptor] { encryptor->stop(); };
    JobCallback callback;

    EXPECT_EQ(encryptWith(job(in, out), encryptor, &callback), Result2{});
    qvtest::killChild(holder);

    EXPECT_TRUE(callback.stopped);
    EXPECT_EQ(read(out), old);
    EXPECT_EQ(read(path("other")), old);
    EXPECT_EQ(listing(), (std::vector<std::string>{"other", "out", "plain"}));
}

// Where no lock tells a living job's file from an abandoned one, a job that failed still never names its own
// temporary output among what earlier jobs left.
TEST_P(NoLocks, AFailedJobDoesNotNameItsOwnTemporaryOutput)
{
    useHooks({GetParam()});
    std::string const cipher = path("cipher");
    ASSERT_EQ(encrypt(job(write("plain", randomBytes(100000, 1)), cipher)), Result2{});
    SEncryptData wrong = job(cipher, path("out"));
    wrong.password = "not the password";
    JobCallback callback;

    EXPECT_TRUE(decrypt(wrong, &callback).isSet());

    EXPECT_TRUE(callback.sideFiles.empty());
    EXPECT_EQ(listing(), (std::vector<std::string>{"cipher", "plain"}));
}

} // namespace
