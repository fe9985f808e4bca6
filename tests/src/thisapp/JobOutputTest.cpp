// What a job leaves at its output path: the old file or nothing after any failure, the new file only after a
// success, and never a temporary file; inputs that are not regular files are refused before the output is touched.

#include "ForkedChild.h"
#include "JobDriverFixture.h"
#include "OthersLock.h"
#include "PrivateMount.h"
#include "ReusedInodes.h"

#include "thisapp/WriteSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

using namespace jobtest;
using Encryptor = std::shared_ptr<nimbral::crypto::ISymmetricEncryptor>;
using Decryptor = std::shared_ptr<nimbral::crypto::ISymmetricDecryptor>;

constexpr ESymAlg kAlg = ESymAlg::Blowfish448;

// What a shell command writes to its standard output.
std::string commandOutput(std::string const& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
            output += buffer;
        ::pclose(pipe);
    }
    return output;
}

// Lets files of the process grow to limit bytes at most while it lives; a write past it fails with EFBIG.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

class JobOutput : public JobDriver
{
public:
    // For the table's cases, which make their inputs from outside the class.
    using JobDriver::path;
    using JobDriver::randomBytes;
    using JobDriver::read;
    using JobDriver::write;

    // An encrypted file of size plaintext bytes, under the password "right".
    std::string cipherFile(std::size_t size)
    {
        std::string const plain = write("plain", randomBytes(size, 3));
        EXPECT_EQ(encrypt(job(plain, path("cipher"), "right")), Result2{});
        return path("cipher");
    }

protected:
    void TearDown() override
    {
        useHooks({});
        JobDriver::TearDown();
    }

    // Makes the jobs write through a named temporary file, as on a file system without unnamed files.
    static void useNamedTemporary(bool named) { useHooks({named, nullptr, nullptr}); }

    // Gives the test's folder and everything in it to uid, so that a child running as uid can work there; others may
    // pass through it to the folders they may use.
    void handOver(uid_t uid, gid_t gid)
    {
        giveTo(m_dir, uid, gid);
        fs::permissions(m_dir, fs::perms(0755));
    }

    // Runs fn in a child that has become an ordinary user; its text, or why there is none.
    static std::string asUnprivileged(std::function<std::string()> const& fn)
    {
        qvtest::SChildAnswer const answer = qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, fn);
        return answer.finished ? answer.text : "the child did not finish: " + answer.text;
    }

    static std::string text(Result2 const& result) { return nimbral::gen::toString(result.primary, result.secondary); }

    // Decrypts file (made by job()) and compares the result with plain.
    void expectPlaintext(std::string const& file, Bytes const& plain)
    {
        ASSERT_EQ(decrypt(job(file, path("back"))), Result2{});
        EXPECT_EQ(read(path("back")), plain);
        fs::remove(path("back"));
    }
};

// One way for a job to end without success. input makes the job's input in the test's folder; arm sets the
// callback's hooks, with stop stopping the job's engine.
struct SFailure
{
    char const* name;
    bool encrypt;
    char const* password;
    std::function<std::string(JobOutput&)> input;
    std::function<void(JobCallback&, std::function<void()> stop)> arm;
    Result2 expected;
    bool stopped;
    rlim_t fileSizeLimit;
};

void PrintTo(SFailure const& failure, std::ostream* out)
{
    *out << failure.name;
}

void noHooks(JobCallback&, std::function<void()>) { }

void stopAtFirstProgress(JobCallback& callback, std::function<void()> stop)
{
    callback.onProgress = stop;
}

void throwAtStart(JobCallback& callback, std::function<void()>)
{
    callback.onStart = [] { throw std::runtime_error("callback failed"); };
}

void throwAtProgress(JobCallback& callback, std::function<void()>)
{
    callback.onProgress = [] { throw std::runtime_error("callback failed"); };
}

class JobFailure : public JobOutput, public testing::WithParamInterface<std::tuple<SFailure, bool>>
{
    // Public for the test names.
public:
    static std::string name(testing::TestParamInfo<std::tuple<SFailure, bool>> const& info)
    {
        std::string text
            = std::get<0>(info.param).name + std::string(std::get<1>(info.param) ? "_onto_a_file" : "_new");
        std::replace(text.begin(), text.end(), ' ', '_');
        return text;
    }
};

SFailure const kFailures[] = {
    {"wrong password", false, "wrong", [](JobOutput& t) { return t.cipherFile(100000); }, noHooks, {{5, 4003}, {}},
        false, 0},
    {"cut file", false, "right",
        [](JobOutput& t) {
            Bytes file = t.read(t.cipherFile(100000));
            file.resize(file.size() - 8);
            return t.write("cut", file);
        },
        noHooks, {{5, 4005}, {}}, false, 0},
    {"stopped encryption", true, "right", [](JobOutput& t) { return t.write("plain", t.randomBytes(300000)); },
        stopAtFirstProgress, {}, true, 0},
    {"stopped decryption", false, "right", [](JobOutput& t) { return t.cipherFile(300000); }, stopAtFirstProgress, {},
        true, 0},
    {"failing write", true, "right", [](JobOutput& t) { return t.write("plain", t.randomBytes(100000)); }, noHooks,
        {{5, 61}, {3, EFBIG}}, false, 40000},
    {"exception in the start callback", true, "right",
        [](JobOutput& t) { return t.write("plain", t.randomBytes(1000)); }, throwAtStart, {{53, 6}, {5, 4020}}, false,
        0},
    {"exception in the progress callback", false, "right", [](JobOutput& t) { return t.cipherFile(100000); },
        throwAtProgress, {{53, 6}, {5, 4021}}, false, 0},
};

INSTANTIATE_TEST_SUITE_P(
    Failures, JobFailure, testing::Combine(testing::ValuesIn(kFailures), testing::Bool()), JobFailure::name);

TEST_P(JobFailure, LeavesTheOutputPathAsItWas)
{
    SFailure const& failure = std::get<0>(GetParam());
    bool const existing = std::get<1>(GetParam());
    std::string const in = failure.input(*this);
    Bytes const previous = randomBytes(777, 9);
    if (existing)
        write("out", previous);
    std::vector<std::string> const before = listing();

    Encryptor encryptor = thisapp::getEncryptor({ECryptoLib::CryptoPP, kAlg});
    Decryptor decryptor = thisapp::getDecryptor({ECryptoLib::CryptoPP, kAlg});
    JobCallback callback;
    std::vector<std::string> atFinish;
    callback.onFinish = [&] { atFinish = listing(); };
    failure.arm(callback, [&] { failure.encrypt ? encryptor->stop() : decryptor->stop(); });
    SEncryptData const data = job(in, path("out"), failure.password);

    Result2 result;
    if (failure.fileSizeLimit != 0) {
        FileSizeLimit limit(failure.fileSizeLimit);
        result = encryptWith(data, encryptor, &callback);
    } else {
        result = failure.encrypt ? encryptWith(data, encryptor, &callback) : decryptWith(data, decryptor, &callback);
    }

    EXPECT_EQ(result, failure.expected);
    EXPECT_EQ(callback.finished, 1);
    EXPECT_EQ(callback.result, failure.expected);
    EXPECT_EQ(callback.stopped, failure.stopped);
    // Already settled when the caller heard of the end.
    EXPECT_EQ(atFinish, before);
    EXPECT_EQ(listing(), before);
    if (existing)
        EXPECT_EQ(read(path("out")), previous);
    else
        EXPECT_FALSE(fs::exists(path("out")));
}

TEST_F(JobOutput, ASuccessReplacesTheOutputBeforeTheCallerHears)
{
    Bytes const plain = randomBytes(100000);
    std::string const in = write("plain", plain);
    for (auto [named, existing] : {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
        SCOPED_TRACE(std::string(existing ? "onto a file" : "new") + (named ? ", named temporary file" : ""));
        useNamedTemporary(named);
        fs::remove(path("cipher"));
        if (existing)
            write("cipher", randomBytes(300000, 8));
        std::vector<std::string> const names = {"cipher", "plain"};
        JobCallback callback;
        std::size_t sizeAtFinish = 0;
        std::vector<std::string> atFinish;
        callback.onFinish = [&] {
            sizeAtFinish = fs::file_size(path("cipher"));
            atFinish = listing();
        };

        ASSERT_EQ(encrypt(job(in, path("cipher")), &callback), Result2{});
        EXPECT_EQ(callback.result, Result2{});
        EXPECT_FALSE(callback.stopped);
        EXPECT_EQ(sizeAtFinish, (56 + plain.size() + 7) / 8 * 8);
        EXPECT_EQ(atFinish, names);
        EXPECT_EQ(listing(), names);
        ASSERT_EQ(decrypt(job(path("cipher"), path("back"))), Result2{});
        EXPECT_EQ(read(path("back")), plain);
        fs::remove(path("back"));
    }
}

// Without the rewrite choice an existing file is refused before anything is opened, and a file that appears while
// the job runs is kept: the job then fails instead of replacing it.
TEST_F(JobOutput, WithoutRewriteAnExistingOutputIsKept)
{
    std::string const in = write("plain", randomBytes(5000));
    Bytes const theirs = randomBytes(10, 4);
    SEncryptData data = job(in, path("out"));
    data.rewriteOutput = false;

    write("out", theirs);
    JobCallback refused;
    EXPECT_EQ(encrypt(data, &refused), fail(208));
    EXPECT_EQ(refused.started, 0);
    EXPECT_TRUE(logged("2 startEncrypt: Output file already exists"));
    EXPECT_EQ(read(path("out")), theirs);

    fs::remove(path("out"));
    JobCallback raced;
    raced.onStart = [&] { write("out", theirs); };
    EXPECT_EQ(encrypt(data, &raced), fail(208));
    EXPECT_EQ(raced.result, fail(208));
    EXPECT_EQ(read(path("out")), theirs);
    EXPECT_EQ(listing(), (std::vector<std::string>{"out", "plain"}));

    fs::remove(path("out"));
    EXPECT_EQ(encrypt(data), Result2{});
}

// Naming the output that fails is the job's failure, reported once and with its own code, never as a success. Here
// the output's folder is gone when the job ends; a folder made at the output's name meanwhile is something that
// appeared there, and is left alone.
TEST_F(JobOutput, AFailedRenameIsTheJobsFailure)
{
    std::string const in = write("plain", randomBytes(5000));
    fs::create_directory(path("gone"));
    JobCallback callback;
    callback.onStart = [&] { fs::remove(path("gone")); };
    Result2 const expected = fail(210, {3, ENOENT});
    EXPECT_EQ(encrypt(job(in, path("gone/out")), &callback), expected);
    EXPECT_EQ(callback.finished, 1);
    EXPECT_EQ(callback.result, expected);
    EXPECT_TRUE(logged(
        std::string("2 startEncrypt: Failed to save output file. Error: ") + std::strerror(ENOENT) + " (5/210,3/2)"));
    EXPECT_EQ(listing(), (std::vector<std::string>{"plain"}));

    JobCallback appeared;
    appeared.onStart = [&] {
        fs::create_directory(path("out"));
        write("out/inside", {});
    };
    EXPECT_EQ(encrypt(job(in, path("out")), &appeared), fail(208));
    EXPECT_EQ(appeared.finished, 1);
    EXPECT_EQ(appeared.result, fail(208));
    EXPECT_EQ(listing(), (std::vector<std::string>{"out", "plain"}));
    EXPECT_TRUE(fs::is_empty(path("out/inside")));
}

TEST_F(JobOutput, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheMask)
{
    std::string const in = write("plain", randomBytes(100));
    write("kept", randomBytes(10));
    fs::permissions(path("kept"), fs::perms(0604));
    ASSERT_EQ(encrypt(job(in, path("kept"))), Result2{});
    EXPECT_EQ(fs::status(path("kept")).permissions(), fs::perms(0604));

    mode_t const mask = ::umask(027);
    Result2 const created = encrypt(job(in, path("new")));
    ::umask(mask);
    ASSERT_EQ(created, Result2{});
    EXPECT_EQ(fs::status(path("new")).permissions(), fs::perms(0640));
}

// A link at the output path stays a link: the file it points to is replaced.
TEST_F(JobOutput, ALinkedOutputReplacesTheFileBehindTheLink)
{
    std::string const in = write("plain", randomBytes(100));
    fs::create_directory(path("real"));
    write("real/target", randomBytes(10));
    fs::create_symlink(path("real/target"), path("link"));
    ASSERT_EQ(encrypt(job(in, path("link"))), Result2{});
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_EQ(fs::file_size(path("real/target")), 56u + 104u);
    EXPECT_EQ(std::distance(fs::directory_iterator(path("real")), fs::directory_iterator()), 1);
}

// A device has nothing to keep: it is written directly. Without the rewrite choice it is left alone like anything
// else at the output path.
TEST_F(JobOutput, ADeviceOutputIsWrittenDirectly)
{
    std::string const in = write("plain", randomBytes(100000));
    SEncryptData data = job(in, "/dev/null");
    EXPECT_EQ(encrypt(data), Result2{});
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    data.rewriteOutput = false;
    EXPECT_EQ(encrypt(data), fail(208));
}

// What an existing output carries beside its bytes. give adds it to the output before the job (as root where the
// test runs as root); check tells what of it the output lost after the job replaced its contents ("" for nothing).
struct SCarried
{
    char const* name;
    // Giving it takes the superuser: another user's file.
    bool giveNeedsRoot;
    std::function<void(JobOutput&, std::string const&)> give;
    std::function<std::string(JobOutput&, std::string const&)> check;
    // The job writes into the existing file instead of renaming a new one over it, run by the superuser or by an
    // ordinary user.
    bool inPlaceAsRoot;
    bool inPlaceAsUser;
};

void PrintTo(SCarried const& carried, std::ostream* out)
{
    *out << carried.name;
}

std::string unless(bool kept, char const* lost)
{
    return kept ? std::string() : std::string(lost);
}

std::string sameAsOtherLink(JobOutput& t, std::string const& file)
{
    return unless(t.read(t.path("other")) == t.read(file), "the other link differs");
}

std::string modeOf(std::string const& file, mode_t mode)
{
    struct stat info
    {
    };
    return unless(::stat(file.c_str(), &info) == 0 && (info.st_mode & 07777) == mode, "the mode changed");
}

std::string attributeAndAccessList(JobOutput&, std::string const& file)
{
    char value[8] = {};
    std::string lost
        = unless(::getxattr(file.c_str(), "user.quorvane", value, sizeof(value)) == 4 && std::string(value) == "kept",
            "the attribute is gone");
    std::string const entry = "user:" + std::to_string(qvtest::kOtherUid) + ":r--";
    std::string const listed = commandOutput("getfacl -n -p '" + file + "'");
    return lost + unless(listed.find(entry) != std::string::npos, "the access list is gone");
}

SCarried const kCarried[] = {
    {"nothing", false, [](JobOutput&, std::string const&) {},
        [](JobOutput&, std::string const&) { return std::string(); }, false, false},
    {"a second hard link", false,
        [](JobOutput& t, std::string const& file) { fs::create_hard_link(file, t.path("other")); }, sameAsOtherLink,
        true, true},
    // In a folder the user may write to, without the sticky bit.
    {"another owner", true,
        [](JobOutput&, std::string const& file) {
            ASSERT_EQ(::chown(file.c_str(), qvtest::kOtherUid, qvtest::kOtherGid), 0);
            ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        },
        [](JobOutput&, std::string const& file) {
            struct stat info
            {
            };
            return unless(::stat(file.c_str(), &info) == 0 && info.st_uid == qvtest::kOtherUid
                    && info.st_gid == qvtest::kOtherGid,
                "the owner changed");
        },
        false, true},
    {"set-id bits", false, [](JobOutput&, std::string const& file) { ASSERT_EQ(::chmod(file.c_str(), 06750), 0); },
        [](JobOutput&, std::string const& file) { return modeOf(file, 06750); }, false, false},
    {"set-id bits and a second hard link", false,
        [](JobOutput& t, std::string const& file) {
            ASSERT_EQ(::chmod(file.c_str(), 06750), 0);
            fs::create_hard_link(file, t.path("other"));
        },
        [](JobOutput& t, std::string const& file) { return modeOf(file, 06750) + sameAsOtherLink(t, file); }, true,
        true},
    {"an extended attribute and an access list", false,
        [](JobOutput&, std::string const& file) {
            ASSERT_EQ(::setxattr(file.c_str(), "user.quorvane", "kept", 4, 0), 0) << std::strerror(errno);
            ASSERT_EQ(
                std::system(("setfacl -m u:" + std::to_string(qvtest::kOtherUid) + ":r '" + file + "'").c_str()), 0);
        },
        attributeAndAccessList, false, false},
};

// The carried trait, a named temporary file forced, and who runs the job: the superuser, or an ordinary user (a
// child that drops to one where the tests run as root).
using CarriedCase = std::tuple<SCarried, bool, bool>;

class ReplacedOutput : public JobOutput, public testing::WithParamInterface<CarriedCase>
{
public:
    static std::string name(testing::TestParamInfo<CarriedCase> const& info)
    {
        auto const& [carried, named, asRoot] = info.param;
        std::string text
            = carried.name + std::string(named ? "_named" : "") + (asRoot ? "_as_root" : "_as_an_ordinary_user");
        std::replace(text.begin(), text.end(), ' ', '_');
        std::replace(text.begin(), text.end(), '-', '_');
        return text;
    }
};

INSTANTIATE_TEST_SUITE_P(Carried, ReplacedOutput,
    testing::Combine(testing::ValuesIn(kCarried), testing::Bool(), testing::Bool()), ReplacedOutput::name);

// Replacing an output keeps what writing into it would have kept: the new file is given it and renamed over the old
// one; only what a new file cannot be given (its other names, an owner this user may not give) is written in place.
TEST_P(ReplacedOutput, KeepsWhatTheFileCarries)
{
    auto const& [carried, named, asRoot] = GetParam();
    bool const root = ::geteuid() == 0;
    if ((asRoot || carried.giveNeedsRoot) && !root)
        GTEST_SKIP() << "needs the superuser";
    useNamedTemporary(named);
    Bytes const plain = randomBytes(50000);
    std::string const in = write("plain", plain);
    fs::create_directory(path("folder"));
    std::string const out = write("folder/out", randomBytes(300000, 2));
    bool const dropped = root && !asRoot;
    if (dropped)
        handOver(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid);
    carried.give(*this, out);
    if (HasFatalFailure())
        return;
    struct stat before
    {
    };
    ASSERT_EQ(::stat(out.c_str(), &before), 0);

    auto const job = [&] { return text(encrypt(JobOutput::job(in, out))); };
    std::string const result = dropped ? asUnprivileged(job) : job();

    EXPECT_EQ(result, text({}));
    struct stat after
    {
    };
    ASSERT_EQ(::stat(out.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, asRoot ? carried.inPlaceAsRoot : carried.inPlaceAsUser);
    EXPECT_EQ(after.st_size, static_cast<off_t>((56 + plain.size() + 7) / 8 * 8));
    EXPECT_EQ(carried.check(*this, out), "");
    expectPlaintext(out, plain);
    EXPECT_EQ(std::distance(fs::directory_iterator(path("folder")), fs::directory_iterator()), 1);
}

// A file written in place is touched only once the disk has room for a backup copy of it and for its growth: a full
// disk refuses the job, leaves the file, its other name and the folder as they were and gives back what it reserved.
TEST_F(JobOutput, AFullDiskLeavesAFileWrittenInPlaceAsItWas)
{
    // On 320 KiB, room for the old file and the finished job beside it; not for a backup copy of the old file too,
    // or (the old file small, the new one larger) for the file's growth beyond the backup copy.
    for (auto const& [oldKiB, plainKiB] : {std::pair{128, 80}, {64, 160}}) {
        SCOPED_TRACE(std::to_string(oldKiB) + " KiB written over by " + std::to_string(plainKiB) + " KiB");
        std::string const in = write("plain", randomBytes(plainKiB * 1024));
        std::string const small = path("small");
        fs::create_directory(small);
        std::string const answer = inPrivateTmpfs(small, 0, "size=320k", [&] {
            std::string const out = write("small/out", randomBytes(oldKiB * 1024, 2));
            fs::create_hard_link(out, path("small/other"));
            Bytes const before = read(out);
            struct statvfs roomBefore
            {
            };
            struct statvfs roomAfter
            {
            };
            ::statvfs(small.c_str(), &roomBefore);
            Result2 const r = encrypt(job(in, out));
            ::statvfs(small.c_str(), &roomAfter);
            bool const kept = read(out) == before && read(path("small/other")) == before;
            bool const alone = std::distance(fs::directory_iterator(small), fs::directory_iterator()) == 2;
            bool const givenBack = roomAfter.f_bfree == roomBefore.f_bfree;
            return text(r) + (kept ? " kept" : " changed") + (alone ? " alone" : " with company")
                + (givenBack ? " given back" : " room taken");
        });
        if (answer.empty())
            GTEST_SKIP() << "no mount namespace with a small file system here";
        EXPECT_EQ(answer, "5/209,3/" + std::to_string(ENOSPC) + " kept alone given back");
    }
}

// A file that must be written in place but that its user may write and not read cannot have its backup copy: the
// job is refused with what failed, and the file is left as it was. Root reads any file, so an ordinary user runs it.
TEST_F(JobOutput, AFileWrittenInPlaceThatCannotBeReadIsRefusedWithWhatFailed)
{
    std::string const in = write("plain", randomBytes(5000));
    fs::create_directory(path("folder"));
    Bytes const before = randomBytes(3000, 2);
    std::string const out = write("folder/out", before);
    fs::create_hard_link(out, path("folder/other"));
    bool const dropped = ::geteuid() == 0;
    if (dropped)
        handOver(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid);
    fs::permissions(out, fs::perms(0200));

    auto const job = [&] { return text(encrypt(JobOutput::job(in, out))); };
    std::string const result = dropped ? asUnprivileged(job) : job();

    EXPECT_EQ(result, text(fail(213, {3, EACCES})));
    fs::permissions(out, fs::perms(0600));
    EXPECT_EQ(read(out), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(path("folder")), fs::directory_iterator()), 2);
}

// Who puts a file at a new output while the job runs: this process's user, or another user sharing the folder.
class PlantedOutput : public JobOutput, public testing::WithParamInterface<bool>
{
};

INSTANTIATE_TEST_SUITE_P(Planters, PlantedOutput, testing::Bool(),
    [](testing::TestParamInfo<bool> const& info) { return info.param ? "another_user" : "the_same_user"; });

int g_toPlanter = -1;
int g_fromPlanter = -1;

// Lets the test plant its file while the job waits at the commit.
void plantNow()
{
    char mark = 'p';
    (void)::write(g_toPlanter, &mark, 1);
    (void)::read(g_fromPlanter, &mark, 1);
}

// A new output is named only where its name is free: a file that appeared while the job ran (in a shared sticky
// folder, another user's) refuses the job and receives nothing, whoever planted it.
TEST_P(PlantedOutput, ReceivesNothing)
{
    bool const otherUser = GetParam();
    bool const root = ::geteuid() == 0;
    if (otherUser && !root)
        GTEST_SKIP() << "needs the superuser to play two users";
    std::string const in = write("plain", randomBytes(100000));
    if (otherUser)
        handOver(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid);
    // The shared folder belongs to neither user, as /tmp does.
    fs::create_directory(path("shared"));
    fs::permissions(path("shared"), fs::perms(01777));
    std::string const out = path("shared/out");

    int toPlanter[2];
    int fromPlanter[2];
    ASSERT_EQ(::pipe(toPlanter), 0);
    ASSERT_EQ(::pipe(fromPlanter), 0);
    g_toPlanter = toPlanter[1];
    g_fromPlanter = fromPlanter[0];
    useHooks({false, plantNow, nullptr});
    // The planter, a process of its own (threads beside a forked job would not do): waits until the job is at its
    // commit, plants an empty file anyone may read and write, and lets the job go on.
    pid_t const planter = qvtest::startChild([&] {
        ::close(toPlanter[1]);
        char mark = 0;
        if (::read(toPlanter[0], &mark, 1) == 1) {
            bool const became = !otherUser || qvtest::becomeUser(qvtest::kOtherUid, qvtest::kOtherGid);
            int const fd = became ? ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666) : -1;
            if (fd >= 0) {
                ::fchmod(fd, 0666);
                ::close(fd);
            }
            (void)::write(fromPlanter[1], &mark, 1);
        }
        return 0;
    });
    ASSERT_GE(planter, 0);
    ::close(toPlanter[0]);

    auto const job = [&] { return text(encrypt(JobOutput::job(in, out))); };
    std::string const result = otherUser ? asUnprivileged(job) : job();
    // A job that never reached its commit leaves the planter waiting for its word, until this end is closed.
    ::close(toPlanter[1]);
    ::waitpid(planter, nullptr, 0);
    ::close(fromPlanter[0]);
    ::close(fromPlanter[1]);

    EXPECT_EQ(result, text(fail(208)));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(out.c_str(), &info), 0) << "nothing was planted";
    EXPECT_EQ(info.st_size, 0);
    EXPECT_EQ(info.st_uid, otherUser ? qvtest::kOtherUid : ::geteuid());
    EXPECT_EQ(std::distance(fs::directory_iterator(path("shared")), fs::directory_iterator()), 1);
}

// What takes the output's name while the job runs.
struct SSwap
{
    char const* name;
    // The output found has a second link, and is written in place.
    bool secondLink;
    // A link, which the file system gives the found file's inode number once that is gone; else another file.
    bool link;
    // In a team folder, whose group the job's user is not in, so that a link made there gets a group that user cannot
    // give a new file: such a link would be written in place. An ordinary user runs the job.
    bool team = false;
};

void PrintTo(SSwap const& swap, std::ostream* out)
{
    *out << swap.name;
}

class SwappedOutput : public JobOutput, public testing::WithParamInterface<SSwap>
{
protected:
    void TearDown() override
    {
        qvtest::giveInodeNumber(0, 0, 0);
        JobOutput::TearDown();
    }
};

SSwap const kSwaps[] = {
    {"another_file_over_a_file_to_be_renamed_over", false, false},
    {"another_file_over_a_file_to_be_written_in_place", true, false},
    // The found file is gone, so its number is free: a link made at once may get it.
    {"a_link_with_the_found_files_inode_number", false, true},
    {"a_link_with_the_found_files_inode_number_in_a_team_folder", false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Swaps, SwappedOutput, testing::ValuesIn(kSwaps),
    [](testing::TestParamInfo<SSwap> const& info) { return std::string(info.param.name); });

// An existing output is replaced only while it is the file the job found: whatever took its name meanwhile is left as
// it is, and so is the one found, wherever it went; a link is another file, whatever inode number it was given.
TEST_P(SwappedOutput, IsNotReplaced)
{
    SSwap const& swap = GetParam();
    if (swap.team && !qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser to play two users";
    std::string const in = write("plain", randomBytes(100000));
    Bytes const found = randomBytes(3000, 2);
    Bytes const swapped = randomBytes(1000, 3);
    if (swap.team)
        handOver(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid);
    fs::create_directory(path("folder"));
    if (swap.team) {
        ASSERT_EQ(::chown(path("folder").c_str(), 0, qvtest::kOtherGid), 0);
        ASSERT_EQ(::chmod(path("folder").c_str(), 02777), 0);
    }
    std::string const out = write("folder/out", found);
    if (swap.team) {
        ASSERT_EQ(::chown(out.c_str(), qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid), 0);
    }
    if (swap.secondLink)
        fs::create_hard_link(out, path("folder/other"));
    struct stat const before = statOf(out);
    JobCallback callback;
    callback.onStart = [&] {
        if (!swap.link) {
            write("folder/new", swapped);
            fs::rename(path("folder/new"), out);
            return;
        }
        fs::remove(out);
        fs::create_symlink("elsewhere", out);
        struct stat link
        {
        };
        ASSERT_EQ(::lstat(out.c_str(), &link), 0);
        qvtest::giveInodeNumber(link.st_dev, link.st_ino, before.st_ino);
    };

    auto const run = [&] { return text(encrypt(job(in, out), &callback)); };

    EXPECT_EQ(swap.team ? asUnprivileged(run) : run(), text(fail(212)));
    qvtest::giveInodeNumber(0, 0, 0);
    if (swap.link) {
        EXPECT_EQ(fs::read_symlink(out), "elsewhere");
    } else {
        EXPECT_EQ(read(out), swapped);
    }
    if (swap.secondLink) {
        EXPECT_EQ(read(path("folder/other")), found);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(path("folder")), fs::directory_iterator()), swap.secondLink ? 2 : 1);
    // The child's log stays in the child.
    if (!swap.team) {
        EXPECT_TRUE(logged("2 startEncrypt: Failed to save output file. Error: 5/212"));
    }
}

// A lock another process takes on the output after the job's check, just before the new output is renamed over it.
struct SLateLock
{
    char const* name;
    qvtest::SOthersLock lock;
    Result2 expected;
};

using qvtest::ELockKind;

SLateLock const kLateLocks[] = {
    {"another_jobs_locks", {ELockKind::DescriptionRecord, true, true}, fail(221)},
    // The kind of a lock says nothing of who holds it: without a claim, it is a program's.
    {"another_programs_write_lock_of_its_open_file_description", {ELockKind::DescriptionRecord, true}, fail(223)},
    {"another_programs_write_lock", {ELockKind::ProcessRecord, true}, fail(223)},
    {"another_programs_exclusive_flock", {ELockKind::Flock, true}, fail(223)},
    // A reader goes on reading the old contents, which the rename leaves whole.
    {"a_readers_lock", {ELockKind::ProcessRecord, false}, Result2{}},
    {"a_readers_shared_flock", {ELockKind::Flock, false}, Result2{}},
};

void PrintTo(SLateLock const& lock, std::ostream* out)
{
    *out << lock.name;
}

class LateLock : public JobOutput, public testing::WithParamInterface<SLateLock>
{
protected:
    // The hook's: the output, the lock to take there and the child that holds it.
    static inline std::string s_out;
    static inline SLateLock s_lock;
    static inline pid_t s_holder = -1;

    static void takeTheLock() { s_holder = qvtest::holdLockInChild(s_out, s_lock.lock); }
};

INSTANTIATE_TEST_SUITE_P(Locks, LateLock, testing::ValuesIn(kLateLocks),
    [](testing::TestParamInfo<SLateLock> const& info) { return std::string(info.param.name); });

// The check before the secret found nobody writing the output, but a writer locks it before the job renames its new
// output over it: that writer's later writes would go into the replaced file, which no name leads to any more. The job
// asks again just before the rename and refuses in the check's words; the output keeps its old contents, and nothing
// is left beside it. A reader's lock lets the rename go on.
TEST_P(LateLock, AWriterThatLockedTheOutputSinceTheCheckKeepsIt)
{
    SLateLock const& lock = GetParam();
    Bytes const plain = randomBytes(5000);
    std::string const in = write("plain", plain);
    fs::create_directory(path("folder"));
    Bytes const old = randomBytes(3000, 2);
    s_out = write("folder/out", old);
    s_lock = lock;
    s_holder = -1;
    thisapp::internal::SOutputHooks hooks;
    hooks.beforeRename = takeTheLock;
    useHooks(hooks);

    ASSERT_EQ(thisapp::checkJobFiles(job(in, s_out)), Result2{});
    Result2 const result = encrypt(job(in, s_out));
    bool const held = s_holder > 0;
    if (held)
        qvtest::killChild(s_holder);

    ASSERT_TRUE(held) << "the lock could not be taken";
    EXPECT_EQ(result, lock.expected);
    if (lock.expected.isSet()) {
        EXPECT_EQ(read(s_out), old);
    } else {
        expectPlaintext(s_out, plain);
    }
    EXPECT_EQ(namesIn(path("folder")), std::vector<std::string>{"out"});
}

class HeldOutput : public JobOutput
{
protected:
    // The hook's: the job's files, and what the check before the secret said of its output while the job that had just
    // renamed its new output over it still held it.
    static inline std::string s_in;
    static inline std::string s_out;
    static inline Result2 s_checked;

    static void checkTheOutput() { s_checked = thisapp::checkJobFiles(job(s_in, s_out)); }
};

// A job's new output, renamed over the old one, is the job's until the job ends: its lock is told as a job's, by the
// claim the job holds beside it, not as a program's.
TEST_F(HeldOutput, ANewOutputInPlaceIsAJobsWhileTheJobHoldsIt)
{
    s_in = write("plain", randomBytes(5000));
    s_out = write("out", randomBytes(3000, 2));
    s_checked = {};
    thisapp::internal::SOutputHooks hooks;
    hooks.afterCommit = checkTheOutput;
    useHooks(hooks);

    ASSERT_EQ(encrypt(job(s_in, s_out)), Result2{});

    EXPECT_EQ(s_checked, fail(221));
    EXPECT_EQ(thisapp::checkJobFiles(job(s_in, s_out)), Result2{});
}

TEST_F(JobOutput, AFifoWithoutAReaderIsRefusedAtOnce)
{
    std::string const in = write("plain", randomBytes(1000));
    ASSERT_EQ(::mkfifo(path("out").c_str(), 0600), 0);
    JobCallback callback;
    EXPECT_EQ(encrypt(job(in, path("out")), &callback), fail(211));
    EXPECT_EQ(callback.started, 0);
    EXPECT_TRUE(fs::is_fifo(path("out")));
}

// The reader takes a little of the output and goes: the job fails with the cause, and the process lives on.
TEST_F(JobOutput, AFifoWhoseReaderLeavesIsAWriteFailure)
{
    thisapp::ignoreWriteSignals();
    std::string const in = write("plain", randomBytes(1 << 20));
    ASSERT_EQ(::mkfifo(path("out").c_str(), 0600), 0);
    int const reader = ::open(path("out").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::thread leaving;
    JobCallback callback;
    // Reads only once the job has the pipe open, so that it never meets a pipe without a writer.
    callback.onStart = [&] {
        leaving = std::thread([reader] {
            ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
            char buffer[4096];
            for (std::size_t got = 0; got < sizeof(buffer);) {
                ssize_t const count = ::read(reader, buffer, sizeof(buffer) - got);
                if (count <= 0)
                    break;
                got += static_cast<std::size_t>(count);
            }
            ::close(reader);
        });
    };

    Result2 const result = encrypt(job(in, path("out")), &callback);
    if (leaving.joinable())
        leaving.join();
    EXPECT_EQ(result, fail(61, {3, EPIPE}));
    EXPECT_EQ(callback.result, result);
}

// Links at the output path, as "name -> text" pairs (relative texts, read from the test's folder), with the file
// the job is to make behind them.
struct SLinkCase
{
    char const* name;
    std::vector<std::pair<char const*, char const*>> links;
    bool rewrite;
    Result2 expected;
    char const* made;
};

void PrintTo(SLinkCase const& linkCase, std::ostream* out)
{
    *out << linkCase.name;
}

class LinkedOutput : public JobOutput, public testing::WithParamInterface<SLinkCase>
{
};

SLinkCase const kLinkCases[] = {
    {"dangling", {{"out", "real/target"}}, true, {}, "real/target"},
    {"dangling without rewrite", {{"out", "real/target"}}, false, fail(208), nullptr},
    {"chain to a missing file", {{"out", "hop"}, {"hop", "real/target"}}, true, {}, "real/target"},
    {"loop", {{"out", "loop"}, {"loop", "out"}}, true, fail(216, {3, ELOOP}), nullptr},
    {"loop without rewrite", {{"out", "loop"}, {"loop", "out"}}, false, fail(208), nullptr},
};

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedOutput, testing::ValuesIn(kLinkCases), [](testing::TestParamInfo<SLinkCase> const& info) {
        std::string text = info.param.name;
        std::replace(text.begin(), text.end(), ' ', '_');
        return text;
    });

// A link stays a link and the file it names is written, made when missing; without the rewrite choice even a link
// that leads nowhere refuses the job before anything is written.
TEST_P(LinkedOutput, KeepsTheLinks)
{
    SLinkCase const& linkCase = GetParam();
    Bytes const plain = randomBytes(1000);
    std::string const in = write("plain", plain);
    fs::create_directory(path("real"));
    for (auto const& [name, text] : linkCase.links)
        fs::create_symlink(text, path(name));
    std::vector<std::string> const before = listing();
    SEncryptData data = job(in, path("out"));
    data.rewriteOutput = linkCase.rewrite;
    JobCallback callback;

    EXPECT_EQ(encrypt(data, &callback), linkCase.expected);

    EXPECT_EQ(callback.started, linkCase.expected.isSet() ? 0 : 1);
    EXPECT_EQ(listing(), before);
    for (auto const& [name, text] : linkCase.links) {
        EXPECT_TRUE(fs::is_symlink(path(name))) << name;
        EXPECT_EQ(fs::read_symlink(path(name)), text) << name;
    }
    if (linkCase.made != nullptr) {
        EXPECT_EQ(std::distance(fs::directory_iterator(path("real")), fs::directory_iterator()), 1);
        expectPlaintext(path(linkCase.made), plain);
    } else {
        EXPECT_TRUE(fs::is_empty(path("real")));
    }
}

// Inputs that are not regular files are refused on the opened descriptor, at once (a FIFO without a writer does
// not block), before the output is touched.
class NotARegularFile : public JobOutput, public testing::WithParamInterface<char const*>
{
protected:
    std::string makeInput(std::string const& kind)
    {
        if (kind == "folder") {
            fs::create_directory(path("in"));
            write("in/entry", randomBytes(100));
            return path("in");
        }
        if (kind == "fifo") {
            EXPECT_EQ(::mkfifo(path("in").c_str(), 0600), 0);
            return path("in");
        }
        if (kind == "socket") {
            m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            path("in").copy(address.sun_path, sizeof(address.sun_path) - 1);
            EXPECT_EQ(::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
            return path("in");
        }
        return kind;
    }

    void TearDown() override
    {
        if (m_socket >= 0)
            ::close(m_socket);
        JobOutput::TearDown();
    }

    int m_socket = -1;
};

INSTANTIATE_TEST_SUITE_P(Inputs, NotARegularFile, testing::Values("folder", "fifo", "socket", "/dev/zero"),
    [](testing::TestParamInfo<char const*> const& info) {
        std::string name = info.param;
        return name == "/dev/zero" ? std::string("device") : name;
    });

TEST_P(NotARegularFile, IsRefusedBeforeTheOutputIsTouched)
{
    std::string const in = makeInput(GetParam());
    Bytes const previous = randomBytes(30, 2);
    write("out", previous);
    std::vector<std::string> const before = listing();
    JobCallback callback;

    EXPECT_EQ(encrypt(job(in, path("out")), &callback), fail(207));
    EXPECT_EQ(decrypt(job(in, path("new")), &callback), fail(207));
    EXPECT_EQ(callback.started + callback.finished, 0);
    EXPECT_EQ(read(path("out")), previous);
    EXPECT_EQ(listing(), before);
    EXPECT_TRUE(logged("2 startEncrypt: Failed to open input file. Error: 5/207"));
}

} // namespace
