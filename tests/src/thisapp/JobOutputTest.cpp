// What a job leaves at its output path: the old file or nothing after any failure, the new file only after a
// success, and never a temporary file; inputs that are not regular files are refused before the output is touched.

#include "JobDriverFixture.h"
#include "PrivateMount.h"

#include "thisapp/JobOutput.h"
#include "thisapp/WriteSignals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
        thisapp::internal::setJobOutputTestHooks({});
        JobDriver::TearDown();
    }

    // Makes the jobs write through a named temporary file, as on a file system without unnamed files.
    static void useNamedTemporary(bool named) { thisapp::internal::setJobOutputTestHooks({named, nullptr}); }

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
        result = thisapp::startEncrypt(data, encryptor, &callback);
    } else {
        result = failure.encrypt ? thisapp::startEncrypt(data, encryptor, &callback)
                                 : thisapp::startDecrypt(data, decryptor, &callback);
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

// A rename that fails is the job's failure, reported once and with its own code, never as a success.
TEST_F(JobOutput, AFailedRenameIsTheJobsFailure)
{
    std::string const in = write("plain", randomBytes(5000));
    JobCallback callback;
    callback.onStart = [&] {
        fs::create_directory(path("out"));
        write("out/inside", {});
    };
    Result2 const expected = fail(210, {3, EISDIR});
    EXPECT_EQ(encrypt(job(in, path("out")), &callback), expected);
    EXPECT_EQ(callback.finished, 1);
    EXPECT_EQ(callback.result, expected);
    EXPECT_TRUE(logged(
        std::string("2 startEncrypt: Failed to save output file. Error: ") + std::strerror(EISDIR) + " (5/210,3/21)"));
    EXPECT_EQ(listing(), (std::vector<std::string>{"out", "plain"}));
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

// What an existing output carries beside its bytes. give adds it to the output before the job; check tests that the
// output still has it after the job replaced its contents.
struct SCarried
{
    char const* name;
    // Only the superuser can give a file another owner, or keep set-id bits through a write.
    bool needsRoot;
    // Sticky folder (1777) around the output.
    bool stickyFolder;
    std::function<void(JobOutput&, std::string const&)> give;
    std::function<void(JobOutput&, std::string const&)> check;
    // The job writes into the existing file instead of renaming a new one over it.
    bool writtenInPlace;
};

void PrintTo(SCarried const& carried, std::ostream* out)
{
    *out << carried.name;
}

constexpr uid_t kNobody = 65534;

void giveToNobody(JobOutput&, std::string const& file)
{
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
}

void expectNobodys(JobOutput&, std::string const& file)
{
    struct stat info
    {
    };
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNobody);
}

SCarried const kCarried[] = {
    {"nothing", false, false, [](JobOutput&, std::string const&) {}, [](JobOutput&, std::string const&) {}, false},
    {"a second hard link", false, false,
        [](JobOutput& t, std::string const& file) { fs::create_hard_link(file, t.path("other")); },
        [](JobOutput& t, std::string const& file) { EXPECT_EQ(t.read(t.path("other")), t.read(file)); }, true},
    {"another owner", true, false, giveToNobody, expectNobodys, true},
    {"another owner in a sticky folder", true, true, giveToNobody, expectNobodys, true},
    {"set-id bits", true, false,
        [](JobOutput&, std::string const& file) { ASSERT_EQ(::chmod(file.c_str(), 06750), 0); },
        [](JobOutput&, std::string const& file) { EXPECT_EQ(fs::status(file).permissions(), fs::perms(06750)); }, true},
    {"an extended attribute", false, false,
        [](JobOutput&, std::string const& file) {
            if (::setxattr(file.c_str(), "user.quorvane", "kept", 4, 0) != 0)
                GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
        },
        [](JobOutput&, std::string const& file) {
            char value[8] = {};
            EXPECT_EQ(::getxattr(file.c_str(), "user.quorvane", value, sizeof(value)), 4);
            EXPECT_STREQ(value, "kept");
        },
        true},
};

class ReplacedOutput : public JobOutput, public testing::WithParamInterface<std::tuple<SCarried, bool>>
{
public:
    static std::string name(testing::TestParamInfo<std::tuple<SCarried, bool>> const& info)
    {
        std::string text = std::get<0>(info.param).name + std::string(std::get<1>(info.param) ? "_named" : "");
        std::replace(text.begin(), text.end(), ' ', '_');
        std::replace(text.begin(), text.end(), '-', '_');
        return text;
    }
};

INSTANTIATE_TEST_SUITE_P(
    Carried, ReplacedOutput, testing::Combine(testing::ValuesIn(kCarried), testing::Bool()), ReplacedOutput::name);

// Replacing an output keeps what writing into it would have kept; only a file that carries nothing more is replaced
// by a new one.
TEST_P(ReplacedOutput, KeepsWhatTheFileCarries)
{
    SCarried const& carried = std::get<0>(GetParam());
    if (carried.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "needs the superuser";
    useNamedTemporary(std::get<1>(GetParam()));
    Bytes const plain = randomBytes(50000);
    std::string const in = write("plain", plain);
    fs::create_directory(path("folder"));
    if (carried.stickyFolder)
        fs::permissions(path("folder"), fs::perms(01777));
    std::string const out = write("folder/out", randomBytes(300000, 2));
    carried.give(*this, out);
    if (IsSkipped() || HasFatalFailure())
        return;
    struct stat before
    {
    };
    ASSERT_EQ(::stat(out.c_str(), &before), 0);

    ASSERT_EQ(encrypt(job(in, out)), Result2{});

    struct stat after
    {
    };
    ASSERT_EQ(::stat(out.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, carried.writtenInPlace);
    EXPECT_EQ(after.st_size, static_cast<off_t>((56 + plain.size() + 7) / 8 * 8));
    carried.check(*this, out);
    expectPlaintext(out, plain);
    EXPECT_EQ(std::distance(fs::directory_iterator(path("folder")), fs::directory_iterator()), 1);
}

// A file written in place is overwritten only once the disk has room for all of the new contents: a full disk refuses
// the job and leaves the file, and its other name, as they were.
TEST_F(JobOutput, AFullDiskLeavesAFileWrittenInPlaceAsItWas)
{
    std::string const in = write("plain", randomBytes(160 * 1024));
    std::string const small = path("small");
    fs::create_directory(small);
    std::string const answer = inPrivateTmpfs(small, 0, "size=256k", [&] {
        // Room for the finished job beside the old file, not for a second copy of it.
        std::string const out = write("small/out", randomBytes(8 * 1024, 2));
        fs::create_hard_link(out, path("small/other"));
        Bytes const before = read(out);
        Result2 const r = encrypt(job(in, out));
        bool const kept = read(out) == before && read(path("small/other")) == before;
        bool const alone = std::distance(fs::directory_iterator(small), fs::directory_iterator()) == 2;
        return nimbral::gen::toString(r.primary, r.secondary) + (kept ? " kept" : " changed")
            + (alone ? " alone" : " with company");
    });
    if (answer.empty())
        GTEST_SKIP() << "no mount namespace with a small file system here";
    EXPECT_EQ(answer, "5/209,3/" + std::to_string(ENOSPC) + " kept alone");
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
    {"loop", {{"out", "loop"}, {"loop", "out"}}, true, {{3, ELOOP}, {}}, nullptr},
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
