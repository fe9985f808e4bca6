#pragma once

// The job driver's test fixture: a fresh folder per test, the driver's log lines, a callback that counts and can act
// at each report, and a way to run a case as an ordinary user when the tests run as root.

#include "thisapp/JobDriver.h"
#include "thisapp/LeftBackups.h"
#include "thisapp/OutputHooks.h"
#include "thisapp/SideFilesText.h"

#include "logger/LogAppender.h"
#include "logger/LogLevel.h"
#include "logger/LogSender.h"

#include "ForkedChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace jobtest {

namespace fs = std::filesystem;
using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;
using nimbral::gen::Result;
using nimbral::gen::Result2;
using Bytes = std::vector<std::uint8_t>;
using thisapp::SEncryptData;

inline Result2 fail(std::int32_t code, Result secondary = {})
{
    return {{5, code}, secondary};
}

// A result as the log shows it ("3/13"), for answers that come back from a forked child as text.
inline std::string codes(Result2 const& r)
{
    return nimbral::gen::toString(r);
}

// What the words about side files say, in English as the log has them, one line each.
inline std::string toldInEnglish(thisapp::SSideFiles const& found)
{
    std::string text;
    for (thisapp::SNoticeSentence const& sentence : thisapp::sideFilesSentences(found))
        text += thisapp::englishSentence(sentence) + "\n";
    return text;
}

// What a case does once its job waits for the output's lock (or write claim), done once; useHooks with
// actOnceWaiting as the step hook runs it.
inline std::function<void()> g_onceWaiting;

inline void actOnceWaiting(thisapp::internal::EInPlaceStep step)
{
    if (step == thisapp::internal::EInPlaceStep::WaitingForLock && g_onceWaiting)
        std::exchange(g_onceWaiting, nullptr)();
}

// Gives path, and everything below it, to uid/gid; links themselves, not what they name.
inline void giveTo(std::string const& path, uid_t uid, gid_t gid)
{
    EXPECT_EQ(::lchown(path.c_str(), uid, gid), 0) << path;
    if (!fs::is_directory(fs::symlink_status(path)))
        return;
    for (auto const& entry : fs::recursive_directory_iterator(path))
        EXPECT_EQ(::lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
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

class JobCallback : public nimbral::crypto::IEncryptCallback,
                    public nimbral::crypto::IDecryptCallback,
                    public thisapp::IJobOutputCallback
{
public:
    int started = 0;
    int finished = 0;
    bool stopped = false;
    Result2 result;
    std::function<void()> onStart;
    std::function<void()> onProgress;
    std::function<void()> onFinish;
    // What the driver told while it put the output in place, in order.
    std::vector<float> saving;
    // What the driver told it found beside the output, and when: the number of finished reports before it.
    std::vector<thisapp::SSideFiles> sideFiles;
    int finishedBeforeSideFiles = -1;
    // What the driver told of how it put the output in place, in order.
    std::vector<thisapp::EOutputNotice> notices;
    // Whose locks the driver told it waited for, in order.
    std::vector<thisapp::ELockHolder> waits;
    // The input as the driver told the job read it, and the number of finished reports before it was told.
    std::vector<thisapp::SInputRead> inputsRead;
    int finishedBeforeInputRead = -1;

    void onEncryptStarted(long long) override { start(); }
    void onEncryptProgressChanged(unsigned long long, float, long long) override { progress(); }
    void onEncryptFinished(bool s, Result2 const& r, long long) override { finish(s, r); }
    void onDecryptStarted(long long) override { start(); }
    void onDecryptProgressChanged(unsigned long long, float, long long) override { progress(); }
    void onDecryptFinished(bool s, Result2 const& r, long long) override { finish(s, r); }
    void onOutputSaving(float percent) override { saving.push_back(percent); }
    void onSideFilesFound(thisapp::SSideFiles const& found) override
    {
        sideFiles.push_back(found);
        finishedBeforeSideFiles = finished;
    }
    void onOutputNotice(thisapp::EOutputNotice notice) override { notices.push_back(notice); }
    void onOutputWaiting(thisapp::ELockHolder holder) override { waits.push_back(holder); }
    void onInputRead(thisapp::SInputRead const& read) override
    {
        inputsRead.push_back(read);
        finishedBeforeInputRead = finished;
    }
    // The outputs the driver told the job left in place, and the number of finished reports before the last.
    std::vector<thisapp::SOutputWritten> outputsWritten;
    int finishedBeforeOutputWritten = -1;
    void onOutputWritten(thisapp::SOutputWritten const& written) override
    {
        outputsWritten.push_back(written);
        finishedBeforeOutputWritten = finished;
    }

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
        if (onFinish)
            onFinish();
    }
};

class JobDriver : public testing::Test
{
public:
    // The moments at which the fixture's jobs let a case act (OutputHooks.h); none until a case sets them.
    static thisapp::internal::SOutputHooks& hooks()
    {
        static thisapp::internal::SOutputHooks current;
        return current;
    }
    static void useHooks(thisapp::internal::SOutputHooks const& set) { hooks() = set; }

protected:
    void SetUp() override
    {
        // The test's folder stands in a folder of root's that only root may write, not straight in the shared
        // /tmp: given to another user, it would be refused to a job of root's by the shared-folder rule.
        std::string pattern = (fs::temp_directory_path() / "quorvane-job-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_holder = pattern;
        fs::permissions(m_holder, fs::perms(0755));
        m_dir = m_holder + "/work";
        ASSERT_EQ(::mkdir(m_dir.c_str(), 0700), 0);
        auto* sender = nimbral::logger::internal::LogSender<char>::instance();
        sender->setLevel(nimbral::logger::ELogLevel::Error);
        ASSERT_EQ(sender->appenders().add(&m_log), (Result{0, 0}));
    }

    void TearDown() override
    {
        useHooks({});
        auto* sender = nimbral::logger::internal::LogSender<char>::instance();
        sender->setLevel(0);
        sender->appenders().clear();
        sender->release();
        fs::remove_all(m_holder);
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
        // Most cases write the same outputs again; the rewrite choice itself has cases of its own.
        data.rewriteOutput = true;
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

    // A job with the fixture's hooks.
    static Result2 encryptWith(SEncryptData const& data,
        std::shared_ptr<nimbral::crypto::ISymmetricEncryptor> encryptor, JobCallback* callback)
    {
        return thisapp::internal::startEncrypt(data, std::move(encryptor), callback, callback, &hooks());
    }
    static Result2 decryptWith(SEncryptData const& data,
        std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> decryptor, JobCallback* callback)
    {
        return thisapp::internal::startDecrypt(data, std::move(decryptor), callback, callback, &hooks());
    }

    static Result2 encrypt(SEncryptData const& data, JobCallback* callback = nullptr)
    {
        return encryptWith(data, thisapp::getEncryptor(data.alg), callback);
    }

    static Result2 decrypt(SEncryptData const& data, JobCallback* callback = nullptr)
    {
        return decryptWith(data, thisapp::getDecryptor(data.alg), callback);
    }

    // What is beside file, as the driver finds it: through the descriptor of file's folder.
    static thisapp::SSideFiles sideFilesBeside(std::string const& file)
    {
        fs::path const at(file);
        int const folder = ::open(at.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(folder, 0) << at.parent_path();
        thisapp::SSideFiles found = thisapp::sideFilesBeside(folder, at.filename().string());
        ::close(folder);
        return found;
    }

    // The paths of the backup copies beside file, as the driver finds them.
    static std::vector<std::string> backupPaths(std::string const& file)
    {
        std::vector<std::string> paths;
        for (thisapp::SSideFile const& backup : sideFilesBeside(file).backups)
            paths.push_back(backup.path);
        return paths;
    }

    // What stat says of file, following links.
    static struct stat statOf(std::string const& file)
    {
        struct stat info
        {
        };
        EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
        return info;
    }

    // The names in folder, sorted.
    static std::vector<std::string> namesIn(std::string const& folder)
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The names in the test's folder, sorted.
    std::vector<std::string> listing() const { return namesIn(m_dir); }

    // Runs fn as an ordinary user, for a case that permissions decide (they do not stop the superuser): directly when
    // this process is one; as root, in a forked child that became qvtest::kUnprivilegedUid, after the test's folder
    // and all in it were given to that user. Gives fn's text, or why the child gave none.
    std::string asOrdinaryUser(std::function<std::string()> const& fn) const
    {
        if (!qvtest::canSwitchUser())
            return fn();
        giveTo(m_dir, qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid);
        qvtest::SChildAnswer const answer = qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, fn);
        if (!answer.finished)
            return "the child did not end within its deadline";
        if (!WIFEXITED(answer.status) || WEXITSTATUS(answer.status) != 0)
            return "the child failed: " + answer.text;
        return answer.text;
    }

    bool logged(std::string const& line) const
    {
        for (auto const& l : m_log.lines) {
            if (l == line)
                return true;
        }
        return false;
    }

    std::string m_holder;
    std::string m_dir;
    CapturingAppender m_log;
};

} // namespace jobtest
