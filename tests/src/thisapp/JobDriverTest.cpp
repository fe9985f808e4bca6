// The job driver over real files: what it refuses before touching a file, what it opens, and what a job leaves.

#include "thisapp/JobDriver.h"

#include "logger/LogAppender.h"
#include "logger/LogLevel.h"
#include "logger/LogSender.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;
using nimbral::gen::Result;
using nimbral::gen::Result2;
using Bytes = std::vector<std::uint8_t>;
using thisapp::SEncryptData;

Result2 fail(std::int32_t code, Result secondary = {})
{
    return {{5, code}, secondary};
}

// Keeps what the logger lets through, for the texts the driver logs.
class CapturingAppender : public nimbral::logger::internal::LogAppender<char>
{
public:
    CapturingAppender()
        : LogAppender(4242)
    { }
    void append(
        std::time_t, unsigned long long, unsigned long long, int level, char const* tag, char const* text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        lines.push_back(std::to_string(level) + " " + tag + ": " + text);
    }
    bool autoDelete() override { return false; }
    std::vector<std::string> lines;

private:
    std::mutex m_mutex;
};

class JobCallback : public nimbral::crypto::IEncryptCallback, public nimbral::crypto::IDecryptCallback
{
public:
    int started = 0;
    int finished = 0;
    bool stopped = false;
    Result2 result;
    std::function<void()> onStart;
    std::function<void()> onProgress;

    void onEncryptStarted(long long) override { start(); }
    void onEncryptProgressChanged(unsigned long long, float, long long) override { progress(); }
    void onEncryptFinished(bool s, Result2 const& r, long long) override { finish(s, r); }
    void onDecryptStarted(long long) override { start(); }
    void onDecryptProgressChanged(unsigned long long, float, long long) override { progress(); }
    void onDecryptFinished(bool s, Result2 const& r, long long) override { finish(s, r); }

private:
    void start()
    {
        ++started;
        if (onStart)
            onStart();
    }
    void progress()
    {
        if (onProgress)
            onProgress();
    }
    void finish(bool s, Result2 const& r)
    {
        ++finished;
        stopped = s;
        result = r;
    }
};

class JobDriver : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quorvane-job-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        auto* sender = nimbral::logger::internal::LogSender<char>::instance();
        sender->setLevel(nimbral::logger::ELogLevel::Error);
        ASSERT_EQ(sender->appenders().add(&m_log), (Result{0, 0}));
    }

    void TearDown() override
    {
        auto* sender = nimbral::logger::internal::LogSender<char>::instance();
        sender->setLevel(0);
        sender->appenders().clear();
        sender->release();
        fs::remove_all(m_dir);
    }

    std::string path(std::string const& name) const { return m_dir + "/" + name; }

    std::string write(std::string const& name, Bytes const& bytes) const
    {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path(name);
    }

    static Bytes read(std::string const& file)
    {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static Bytes randomBytes(std::size_t n, unsigned seed = 1)
    {
        std::mt19937 gen(seed);
        Bytes bytes(n);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(gen());
        return bytes;
    }

    static SEncryptData job(std::string const& in, std::string const& out, char const* password = "secret")
    {
        SEncryptData data;
        data.inputPath = in;
        data.outputPath = out;
        data.alg = {ECryptoLib::CryptoPP, ESymAlg::Blowfish448};
        data.password = password;
        return data;
    }

    static SEncryptData keyJob(std::string const& in, std::string const& out)
    {
        SEncryptData data = job(in, out);
        data.passwordMode = false;
        data.key = randomBytes(56, 5);
        data.iv = randomBytes(8, 6);
        return data;
    }

    static Result2 encrypt(SEncryptData const& data, JobCallback* callback = nullptr)
    {
        return thisapp::startEncrypt(data, thisapp::getEncryptor(data.alg), callback);
    }

    static Result2 decrypt(SEncryptData const& data, JobCallback* callback = nullptr)
    {
        return thisapp::startDecrypt(data, thisapp::getDecryptor(data.alg), callback);
    }

    bool logged(std::string const& line) const
    {
        for (auto const& l : m_log.lines) {
            if (l == line)
                return true;
        }
        return false;
    }

    std::string m_dir;
    CapturingAppender m_log;
};

TEST_F(JobDriver, EncryptsAndDecryptsFilesByPasswordAndByKey)
{
    for (std::size_t size : {0, 1, 32712, 32713, 200000}) {
        Bytes const plain = randomBytes(size, static_cast<unsigned>(size));
        std::string const in = write("plain", plain);
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (byKey ? " key" : " password"));
            SEncryptData encryptJob = byKey ? keyJob(in, path("cipher")) : job(in, path("cipher"));
            encryptJob.randomHeader = size % 2 == 1;
            SEncryptData decryptJob = byKey ? keyJob(path("cipher"), path("back")) : job(path("cipher"), path("back"));
            JobCallback callback;

            ASSERT_EQ(encrypt(encryptJob, &callback), Result2{});
            EXPECT_EQ(callback.finished, 1);
            EXPECT_EQ(fs::file_size(path("cipher")), size == 0 ? 0 : (56 + size + 7) / 8 * 8);
            ASSERT_EQ(decrypt(decryptJob, &callback), Result2{});
            EXPECT_EQ(read(path("back")), plain);
        }
    }
}

TEST_F(JobDriver, AnEmptyPasswordStillKeysTheJob)
{
    Bytes const plain = randomBytes(100);
    std::string const in = write("plain", plain);
    ASSERT_EQ(encrypt(job(in, path("cipher"), "")), Result2{});
    ASSERT_EQ(decrypt(job(path("cipher"), path("back"), "")), Result2{});
    EXPECT_EQ(read(path("back")), plain);
    EXPECT_EQ(decrypt(job(path("cipher"), path("back"), "x")), fail(4003));
}

TEST_F(JobDriver, TheWrongPasswordLeavesAnEmptyOutput)
{
    std::string const in = write("plain", randomBytes(5000));
    ASSERT_EQ(encrypt(job(in, path("cipher"), "right")), Result2{});
    write("back", randomBytes(10));

    EXPECT_EQ(decrypt(job(path("cipher"), path("back"), "wrong")), fail(4003));
    EXPECT_TRUE(fs::exists(path("back")));
    EXPECT_EQ(fs::file_size(path("back")), 0u);
}

TEST_F(JobDriver, DamagedFilesAreCorruptedData)
{
    std::string const in = write("plain", randomBytes(1000));
    ASSERT_EQ(encrypt(job(in, path("cipher"))), Result2{});
    Bytes const file = read(path("cipher"));

    write("cut", Bytes(file.begin(), file.end() - 8));
    EXPECT_EQ(decrypt(job(path("cut"), path("back"))), fail(4005));
    for (std::size_t size : {1, 55}) {
        write("tiny", Bytes(file.begin(), file.begin() + static_cast<long>(size)));
        EXPECT_EQ(decrypt(job(path("tiny"), path("back"))), fail(4004)) << size;
    }
}

// The output must never be the input under another name: opening it for writing would empty the input.
TEST_F(JobDriver, RefusesAnOutputThatIsTheInput)
{
    Bytes const plain = randomBytes(3000);
    std::string const in = write("a.txt", plain);
    fs::create_symlink(in, path("link"));
    fs::create_hard_link(in, path("hard"));
    std::string const outputs[] = {
        in,
        path("A.TXT"),
        m_dir + "/./a.txt",
        m_dir + "//a.txt",
        path("link"),
        path("hard"),
    };
    for (std::string const& out : outputs) {
        SCOPED_TRACE(out);
        EXPECT_EQ(encrypt(job(in, out)), fail(206));
        EXPECT_EQ(decrypt(job(in, out)), fail(206));
        EXPECT_EQ(encrypt(job(path("link"), in)), fail(206));
        EXPECT_EQ(read(in), plain);
    }
    EXPECT_TRUE(logged("2 startEncrypt: Output file name matches the name of the input file"));
    EXPECT_TRUE(logged("2 startDecrypt: Output file name matches the name of the input file"));
}

// A relative name of the same file, as "a.txt" and "./a.txt" from the working folder.
TEST_F(JobDriver, RefusesTheSameFileByARelativeName)
{
    Bytes const plain = randomBytes(100);
    write("a.txt", plain);
    fs::path const previous = fs::current_path();
    fs::current_path(m_dir);
    Result2 const r = encrypt(job("a.txt", "./a.txt"));
    fs::current_path(previous);

    EXPECT_EQ(r, fail(206));
    EXPECT_EQ(read(path("a.txt")), plain);
}

TEST_F(JobDriver, RefusesMissingPathsAndEngines)
{
    std::string const in = write("plain", randomBytes(10));
    EXPECT_EQ(encrypt(job("", path("out"))), fail(200));
    EXPECT_EQ(encrypt(job(in, "")), fail(202));
    EXPECT_EQ(decrypt(job("", path("out"))), fail(200));
    EXPECT_EQ(decrypt(job(in, "")), fail(202));
    EXPECT_TRUE(logged("2 startEncrypt: Input file not defined"));
    EXPECT_TRUE(logged("2 startDecrypt: Output file not defined"));

    auto encryptor = thisapp::getEncryptor({ECryptoLib::Botan, ESymAlg::Aes128});
    EXPECT_EQ(encryptor, nullptr);
    EXPECT_TRUE(logged("2 getEncryptor: Undefined library type: 10"));
    EXPECT_EQ(thisapp::startEncrypt(job(in, path("out")), encryptor, nullptr), fail(4006));
    EXPECT_TRUE(logged("2 startEncrypt: Cryptographic engine is not loaded"));

    auto decryptor = thisapp::getDecryptor({ECryptoLib::CryptoPP, static_cast<ESymAlg>(49)});
    EXPECT_EQ(decryptor, nullptr);
    EXPECT_TRUE(logged("2 getDecryptor: Failed to load cryptographic engine (cpp). Error: 5/70"));
    EXPECT_EQ(thisapp::startDecrypt(job(in, path("out")), decryptor, nullptr), fail(4006));
    EXPECT_FALSE(fs::exists(path("out")));
}

TEST_F(JobDriver, AMissingInputIsNotOpenedAndNoOutputIsCreated)
{
    EXPECT_EQ(encrypt(job(path("missing"), path("out"))), (Result2{{3, ENOENT}, {}}));
    EXPECT_FALSE(fs::exists(path("out")));
    EXPECT_TRUE(logged("2 startEncrypt: Failed to open input file. Error: 3/2"));

    std::string const in = write("plain", randomBytes(10));
    EXPECT_EQ(encrypt(job(in, path("no-folder/out"))), (Result2{{3, ENOENT}, {}}));
    EXPECT_TRUE(logged("2 startEncrypt: Failed to open output file. Error: 3/2"));
}

TEST_F(JobDriver, AFolderAsInputFailsToRead)
{
    // Some entries, so that every file system gives the folder a size of more than a header.
    fs::create_directory(path("folder"));
    for (int i = 0; i < 10; ++i)
        write("folder/an-entry-with-a-long-name-" + std::to_string(i), {});
    EXPECT_EQ(encrypt(job(path("folder"), path("out"))), fail(60, {3, EISDIR}));
    EXPECT_EQ(decrypt(job(path("folder"), path("out"))), fail(60, {3, EISDIR}));
}

TEST_F(JobDriver, AnInputWithoutReadPermissionIsNotOpened)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser from reading";
    std::string const in = write("locked", randomBytes(10));
    ::chmod(in.c_str(), 0);
    EXPECT_EQ(encrypt(job(in, path("out"))), (Result2{{3, EACCES}, {}}));
    EXPECT_FALSE(fs::exists(path("out")));
}

TEST_F(JobDriver, AFullDeviceIsAWriteFailure)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::string const in = write("plain", randomBytes(100000));
    EXPECT_EQ(encrypt(job(in, "/dev/full")), fail(61, {3, ENOSPC}));
    ASSERT_EQ(encrypt(job(in, path("cipher"))), Result2{});
    EXPECT_EQ(decrypt(job(path("cipher"), "/dev/full")), fail(61, {3, ENOSPC}));
}

// A key or IV of the wrong length is refused before the output is opened: an existing output keeps its content.
TEST_F(JobDriver, AWrongKeyOrIvLengthLeavesTheOutputAlone)
{
    std::string const in = write("plain", randomBytes(100));
    Bytes const previous = randomBytes(77);
    write("out", previous);
    JobCallback callback;

    SEncryptData shortKey = keyJob(in, path("out"));
    shortKey.key.resize(10);
    SEncryptData longIv = keyJob(in, path("out"));
    longIv.iv.resize(16);
    EXPECT_EQ(encrypt(shortKey, &callback), fail(4040));
    EXPECT_EQ(decrypt(shortKey, &callback), fail(4040));
    EXPECT_EQ(encrypt(longIv, &callback), fail(4041));
    EXPECT_EQ(decrypt(longIv, &callback), fail(4041));

    EXPECT_EQ(read(path("out")), previous);
    EXPECT_EQ(callback.started, 0);
}

// A busy engine refuses a second job before its output is opened.
TEST_F(JobDriver, ABusyEngineRefusesASecondJob)
{
    std::string const in = write("plain", randomBytes(1000));
    Bytes const other = randomBytes(50);
    write("other", other);
    auto encryptor = thisapp::getEncryptor({ECryptoLib::CryptoPP, ESymAlg::Blowfish448});
    Result2 second;
    JobCallback callback;
    callback.onStart = [&] { second = thisapp::startEncrypt(job(in, path("other")), encryptor, nullptr); };

    EXPECT_EQ(thisapp::startEncrypt(job(in, path("cipher")), encryptor, &callback), Result2{});
    EXPECT_EQ(second, fail(8));
    EXPECT_EQ(read(path("other")), other);
}

TEST_F(JobDriver, AStopDuringAJobEndsItWithThePartialOutput)
{
    std::string const in = write("plain", randomBytes(300000));
    auto encryptor = thisapp::getEncryptor({ECryptoLib::CryptoPP, ESymAlg::Blowfish448});
    JobCallback callback;
    callback.onProgress = [&] { encryptor->stop(); };

    EXPECT_EQ(thisapp::startEncrypt(job(in, path("cipher")), encryptor, &callback), Result2{});
    EXPECT_TRUE(callback.stopped);
    EXPECT_EQ(fs::file_size(path("cipher")), 2u * 32768);

    ASSERT_EQ(encrypt(job(in, path("cipher"))), Result2{});
    auto decryptor = thisapp::getDecryptor({ECryptoLib::CryptoPP, ESymAlg::Blowfish448});
    callback.onProgress = [&] { decryptor->stop(); };
    EXPECT_EQ(thisapp::startDecrypt(job(path("cipher"), path("back")), decryptor, &callback), Result2{});
    EXPECT_TRUE(callback.stopped);
    EXPECT_EQ(fs::file_size(path("back")), 2u * 32768 - 56);
}

} // namespace
