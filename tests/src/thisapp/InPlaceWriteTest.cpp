// An output written in place (it has a second hard link) whose write fails or is stopped is left as it was: the same
// bytes under both names, the same holes, no backup copy, every block given back. What such a write keeps, tells
// and leaves for the user.

#include "ForkedChild.h"
#include "IndependentDigest.h"
#include "JobDriverFixture.h"
#include "OthersLock.h"
#include "PrivateMount.h"

#include "err/ErrMsg.h"
#include "io/UniqueFd.h"
#include "thisapp/ContentsMarks.h"
#include "thisapp/FileHelpers.h"
#include "thisapp/InPlaceWrite.h"
#include "thisapp/JobCodes.h"
#include "thisapp/LeftBackups.h"
#include "thisapp/SideFileName.h"
#include "thisapp/SideFilesText.h"

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/magic.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace jobtest;
using thisapp::internal::EInPlaceStep;

// The step a case acts at: the errno the work after it fails with, or a Stop of the job's engine.
EInPlaceStep g_actAt = EInPlaceStep::WaitingForLock;
int g_fault = 0;
bool g_stop = false;
std::function<void()> g_stopEngine;

int faultAtStep(EInPlaceStep step)
{
    return step == g_actAt ? g_fault : 0;
}

void stopAtStep(EInPlaceStep step)
{
    if (g_stop && step == g_actAt)
        g_stopEngine();
}

class InPlaceWrite : public JobDriver
{
protected:
    void TearDown() override
    {
        useHooks({});
        JobDriver::TearDown();
    }

    static std::string text(Result2 const& result) { return nimbral::gen::toString(result.primary, result.secondary); }

    // 400 KiB of which three stretches of 64 KiB hold data, the rest holes; a second hard link "other" beside it.
    std::string sparseOutput(std::string const& name) const
    {
        std::string const out = path(name);
        int const fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        Bytes const data = randomBytes(64 * 1024, 2);
        for (off_t at : {0, 160 * 1024, 320 * 1024})
            EXPECT_EQ(::pwrite(fd, data.data(), data.size(), at), static_cast<ssize_t>(data.size()));
        EXPECT_EQ(::ftruncate(fd, 400 * 1024), 0);
        ::close(fd);
        fs::create_hard_link(out, folderOf(out) + "/other");
        return out;
    }

    static std::string folderOf(std::string const& file) { return fs::path(file).parent_path().string(); }

    // A file that decrypts to plain.
    std::string cipherOf(Bytes const& plain, std::string const& name)
    {
        std::string const in = write(name + ".plain", plain);
        EXPECT_EQ(encrypt(job(in, path(name))), Result2{});
        return path(name);
    }
};

// One way for a write in place to end without success, on a private tmpfs of the size given.
struct SInPlaceEnd
{
    char const* name;
    char const* tmpfsSize;
    EInPlaceStep at;
    int fault;
    bool stop;
    // The result's codes; empty for a stopped job, whose result is empty.
    char const* expected;
};

void PrintTo(SInPlaceEnd const& end, std::ostream* out)
{
    *out << end.name;
}

class InPlaceEnd : public InPlaceWrite, public testing::WithParamInterface<SInPlaceEnd>
{
};

// The job: the 400 KiB sparse file (192 KiB of data) written over by 200 KiB. 600 KiB leaves no room for the backup
// copy once the reservation filled the holes; 480 KiB none for the reservation itself.
SInPlaceEnd const kEnds[] = {
    {"fault while copying the old contents", "size=2m", EInPlaceStep::CopyingOld, EIO, false, "5/209,3/5"},
    {"fault once the old contents are kept", "size=2m", EInPlaceStep::OldKept, EIO, false, "5/209,3/5"},
    {"fault while writing the new contents", "size=2m", EInPlaceStep::WritingNew, EIO, false, "5/209,3/5"},
    {"fault before the cut", "size=2m", EInPlaceStep::BeforeTruncate, ENOSPC, false, "5/209,3/28"},
    {"stop while copying the old contents", "size=2m", EInPlaceStep::CopyingOld, 0, true, ""},
    {"stop once the old contents are kept", "size=2m", EInPlaceStep::OldKept, 0, true, ""},
    {"stop while writing the new contents", "size=2m", EInPlaceStep::WritingNew, 0, true, ""},
    {"stop before the cut", "size=2m", EInPlaceStep::BeforeTruncate, 0, true, ""},
    {"no room for the backup copy", "size=600k", EInPlaceStep::WaitingForLock, 0, false, "5/209,3/28"},
    {"no room for the new contents", "size=480k", EInPlaceStep::WaitingForLock, 0, false, "5/209,3/28"},
};

INSTANTIATE_TEST_SUITE_P(
    Ends, InPlaceEnd, testing::ValuesIn(kEnds), [](testing::TestParamInfo<SInPlaceEnd> const& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_P(InPlaceEnd, LeavesTheFileAsItWas)
{
    SInPlaceEnd const& end = GetParam();
    std::string const in = write("plain", randomBytes(200 * 1024));
    std::string const small = path("small");
    fs::create_directory(small);
    std::string const answer = inPrivateTmpfs(small, 0, end.tmpfsSize, [&] {
        std::string const out = sparseOutput("small/out");
        Bytes const before = read(out);
        std::vector<std::string> const names = namesIn(small);
        struct statvfs roomBefore
        {
        };
        struct statvfs roomAfter
        {
        };
        ::statvfs(small.c_str(), &roomBefore);
        auto const encryptor = thisapp::getEncryptor(job(in, out).alg);
        g_actAt = end.at;
        g_fault = end.fault;
        g_stop = end.stop;
        g_stopEngine = [&encryptor] { encryptor->stop(); };
        useHooks({false, nullptr, stopAtStep, faultAtStep});
        JobCallback callback;
        Result2 const r = encryptWith(job(in, out), encryptor, &callback);
        ::statvfs(small.c_str(), &roomAfter);
        bool const kept = read(out) == before && read(path("small/other")) == before;
        return (r.isSet() ? text(r) : std::string()) + (callback.stopped ? " stopped" : "")
            + (kept ? " kept" : " changed") + (namesIn(small) == names ? " alone" : " with company")
            + (roomAfter.f_bfree == roomBefore.f_bfree ? " given back" : " room taken");
    });
    if (answer.empty())
        GTEST_SKIP() << "no mount namespace with a small file system here";
    EXPECT_EQ(answer, end.expected + std::string(end.stop ? " stopped" : "") + " kept alone given back");
}

// A stop asked at the engine's last progress report comes after its last look at the stop: the engine ends its job
// complete, and the write in place, which has overwritten nothing yet, hears the stop all the same. Two chunks give
// one progress report, the last.
TEST_F(InPlaceWrite, AStopAtTheLastProgressReportKeepsTheOldContents)
{
    std::string const in = cipherOf(randomBytes(40000), "cipher");
    fs::create_directory(path("folder"));
    std::string const out = sparseOutput("folder/out");
    Bytes const before = read(out);
    auto const decryptor = thisapp::getDecryptor(job(in, out).alg);
    JobCallback callback;
    int reports = 0;
    callback.onProgress = [&] {
        ++reports;
        decryptor->stop();
    };

    EXPECT_EQ(decryptWith(job(in, out), decryptor, &callback), Result2{});

    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(callback.stopped);
    EXPECT_EQ(read(out), before);
    EXPECT_EQ(read(path("folder/other")), before);
    EXPECT_EQ(namesIn(path("folder")), (std::vector<std::string>{"other", "out"}));
}

// ramfs gives no free-room figures (every count 0) and reserves nothing ahead: a hard-linked output there is written in
// place, not refused as if the disk were full.
TEST_F(InPlaceWrite, AnOutputOnRamfsIsWrittenInPlace)
{
    Bytes const plain = randomBytes(300 * 1024);
    std::string const in = write("plain", plain);
    std::string const folder = path("ramfs");
    fs::create_directory(folder);
    std::string refused;
    std::string const answer = inPrivateMount(
        folder, "ramfs", 0, nullptr,
        [&] {
            std::string const out = sparseOutput("ramfs/out");
            std::string const written = text(encrypt(job(in, out)));
            bool const linked = read(path("ramfs/other")) == read(out);
            std::string const back = text(decrypt(job(out, path("back"))));
            return written + (linked ? " linked " : " apart ") + back + (read(path("back")) == plain ? " same" : "");
        },
        &refused);
    if (answer.empty())
        GTEST_SKIP() << "ramfs cannot be mounted here (" << refused << ")";
    EXPECT_EQ(answer, "0/0 linked 0/0 same");
}

// The steps of a write in place a case saw, in order.
std::string g_stepsSeen;

void noteStep(EInPlaceStep step)
{
    static std::map<EInPlaceStep, char const*> const names{{EInPlaceStep::WaitingForLock, "WaitingForLock"},
        {EInPlaceStep::CopyingOld, "CopyingOld"}, {EInPlaceStep::OldKept, "OldKept"},
        {EInPlaceStep::WritingNew, "WritingNew"}, {EInPlaceStep::BeforeTruncate, "BeforeTruncate"},
        {EInPlaceStep::BeforeBackupRemoved, "BeforeBackupRemoved"}};
    g_stepsSeen += std::string(g_stepsSeen.empty() ? "" : " ") + names.at(step);
}

// New contents larger than the old, on a disk with room for the backup copy but not for the file's growth: the
// room is found missing before anything is copied or overwritten, not midway through the new contents.
TEST_F(InPlaceWrite, MissingRoomForTheNewContentsIsFoundBeforeWritingStarts)
{
    std::string const in = write("plain", randomBytes(400 * 1024));
    std::string const small = path("small");
    fs::create_directory(small);
    // The disk holds the old file (100 KiB), the job's new contents beside it (400 KiB) and a backup copy, but not
    // the 300 KiB more the file takes once the new contents are in it.
    std::string const answer = inPrivateTmpfs(small, 0, "size=640k", [&] {
        std::string const out = write("small/out", randomBytes(100 * 1024, 2));
        fs::create_hard_link(out, path("small/other"));
        Bytes const before = read(out);
        g_stepsSeen.clear();
        useHooks({false, nullptr, noteStep, nullptr});
        Result2 const r = encrypt(job(in, out));
        bool const kept = read(out) == before && read(path("small/other")) == before;
        return text(r) + (kept ? " kept" : " changed") + " [" + g_stepsSeen + "]";
    });
    if (answer.empty())
        GTEST_SKIP() << "no mount namespace with a small file system here";
    EXPECT_EQ(answer, "5/209,3/28 kept []");
}

// The file found at the output while the job waits for another's lock on it, and the file renamed over the output
// meanwhile.
int g_heldLock = -1;
std::string g_renamedFrom;
std::string g_renamedTo;

void renameOverWhileWaiting(EInPlaceStep step)
{
    if (step != EInPlaceStep::WaitingForLock)
        return;
    ::rename(g_renamedFrom.c_str(), g_renamedTo.c_str());
    ::close(std::exchange(g_heldLock, -1));
}

// Another file renamed over the output while the job waits for the lock held on it: once the lock is free the job
// finds another file at the output's name and writes neither that one nor the one it waited for.
TEST_F(InPlaceWrite, AFileRenamedOverTheOutputWhileTheJobWaitsIsNotWritten)
{
    std::string const in = write("plain", randomBytes(50000));
    fs::create_directory(path("folder"));
    std::string const out = write("folder/out", randomBytes(30000, 2));
    fs::create_hard_link(out, path("folder/other"));
    Bytes const old = read(out);
    Bytes const stranger = randomBytes(20000, 3);
    g_renamedFrom = write("folder/stranger", stranger);
    g_renamedTo = out;
    // Another job's lock, as a job writing this file in place holds it.
    g_heldLock = ::open(out.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(g_heldLock, 0);
    struct flock whole
    {
    };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(g_heldLock, F_OFD_SETLK, &whole), 0) << std::strerror(errno);
    useHooks({false, nullptr, renameOverWhileWaiting, nullptr});

    EXPECT_EQ(text(encrypt(job(in, out))), "5/212");
    if (g_heldLock >= 0)
        ::close(std::exchange(g_heldLock, -1));
    EXPECT_EQ(read(out), stranger);
    EXPECT_EQ(read(path("folder/other")), old);
    EXPECT_EQ(namesIn(path("folder")), (std::vector<std::string>{"other", "out"}));
}

// Where the old contents cannot be put back either (here every write of the process fails from the moment the new
// contents began), the backup copy stays, the result says so, and it is found beside the output.
TEST_F(InPlaceWrite, OldContentsThatCannotBePutBackStayInTheBackupCopy)
{
    std::string const in = write("plain", randomBytes(100 * 1024));
    fs::create_directory(path("folder"));
    std::string const out = sparseOutput("folder/out");
    Bytes const before = read(out);
    qvtest::SChildAnswer const answer = qvtest::runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        g_actAt = EInPlaceStep::WritingNew;
        g_fault = EIO;
        useHooks({false, nullptr,
            [](EInPlaceStep step) {
                rlimit const none{1, RLIM_INFINITY};
                if (step == EInPlaceStep::WritingNew)
                    ::setrlimit(RLIMIT_FSIZE, &none);
            },
            faultAtStep});
        return text(encrypt(job(in, out)));
    });

    EXPECT_EQ(answer.text, "5/215,3/5");
    std::vector<std::string> const backups = backupPaths(out);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(read(backups.front()), before);
}

std::string markOf(std::string const& file, char const* name)
{
    std::string value(4096, '\0');
    ssize_t const got = ::getxattr(file.c_str(), name, value.data(), value.size());
    value.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return value;
}

// The marks carry the digest of the old contents, holes and all, the one other programs compute: on the backup copy
// that holds them, on the file while it may differ from them (its flush and then its put-back failed), and on the file
// written whole over them.
TEST_F(InPlaceWrite, TheMarksCarryTheDigestOfTheOldContents)
{
    using thisapp::internal::SBackupOrigin;
    using thisapp::internal::SContentsMark;
    std::string const in = write("plain", randomBytes(100 * 1024));
    fs::create_directory(path("folder"));
    std::string const out = sparseOutput("folder/out");
    std::string const old = qvtest::independentDigestOf(out);
    ASSERT_EQ(old.size(), 64u);

    useHooks({false, nullptr, nullptr, [](EInPlaceStep step) {
                  return step == EInPlaceStep::Flushing || step == EInPlaceStep::PuttingBack ? EIO : 0;
              }});
    EXPECT_EQ(text(encrypt(job(in, out))), "5/215,3/5");
    useHooks({});
    std::vector<std::string> const backups = backupPaths(out);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(qvtest::independentDigestOf(backups.front()), old);
    SBackupOrigin origin;
    ASSERT_TRUE(SBackupOrigin::parse(markOf(backups.front(), thisapp::internal::kBackupOriginMark), origin));
    EXPECT_EQ(origin.digest, old);
    EXPECT_EQ(origin.wholeDigest, old);
    SContentsMark mark;
    ASSERT_TRUE(SContentsMark::parse(markOf(out, thisapp::internal::kContentsMark), mark));
    EXPECT_EQ(mark.state, SContentsMark::EState::Rewriting);
    EXPECT_EQ(mark.digest, old);

    // Put back by hand and its copy deleted: the next job finds the file whole, and says so of what it wrote over.
    fs::copy_file(backups.front(), out, fs::copy_options::overwrite_existing);
    fs::remove(backups.front());
    ASSERT_EQ(encrypt(job(in, out)), Result2{});
    ASSERT_TRUE(SContentsMark::parse(markOf(out, thisapp::internal::kContentsMark), mark));
    EXPECT_EQ(mark.state, SContentsMark::EState::Whole);
    EXPECT_EQ(mark.digest, old);
}

// A program that ignores locks writes the whole file over (here: once the copy's first block is written) while its
// backup copy is made. The digest the copy's mark carries is that of the bytes the copy holds, whatever the file held
// at any other moment and however much of it was copied before the writer came. Its flush and put-back fail, so that
// the copy stays to be looked at.
std::string g_writtenOverBy;

void writeOverAtFirstBlock(EInPlaceStep step)
{
    if (step != EInPlaceStep::CopyingOld || g_writtenOverBy.empty())
        return;
    nimbral::io::CUniqueFd const other(::open(std::exchange(g_writtenOverBy, {}).c_str(), O_WRONLY | O_CLOEXEC));
    Bytes const newer(9u << 20, 0x5a);
    EXPECT_EQ(::pwrite(other.get(), newer.data(), newer.size(), 0), static_cast<ssize_t>(newer.size()));
}

TEST_F(InPlaceWrite, ACopysDigestIsOfTheBytesItHolds)
{
    using thisapp::internal::SBackupOrigin;
    std::string const in = write("plain", randomBytes(100 * 1024));
    fs::create_directory(path("folder"));
    std::string const out = write("folder/out", randomBytes(9u << 20, 4));
    fs::create_hard_link(out, path("folder/other"));
    Bytes const old = read(out);
    g_writtenOverBy = out;
    useHooks({false, nullptr, writeOverAtFirstBlock, [](EInPlaceStep step) {
                  return step == EInPlaceStep::Flushing || step == EInPlaceStep::PuttingBack ? EIO : 0;
              }});

    EXPECT_EQ(text(encrypt(job(in, out))), "5/215,3/5");
    useHooks({});
    std::vector<std::string> const backups = backupPaths(out);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(fs::file_size(backups.front()), old.size());
    SBackupOrigin origin;
    ASSERT_TRUE(SBackupOrigin::parse(markOf(backups.front(), thisapp::internal::kBackupOriginMark), origin));
    EXPECT_EQ(origin.digest, qvtest::independentDigestOf(backups.front()));
}

// A stop asked once the backup copy is complete, holes and all, is heard before anything is overwritten: the write
// ends as stopped, the file as it was and no copy left.
TEST_F(InPlaceWrite, AStopOnceTheCopyIsCompleteIsAStop)
{
    fs::create_directory(path("folder"));
    std::string const out = sparseOutput("folder/out");
    Bytes const before = read(out);
    std::string const newer = write("newer", randomBytes(100 * 1024, 3));
    nimbral::io::CUniqueFd const folder(::open(path("folder").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    nimbral::io::CUniqueFd const from(::open(newer.c_str(), O_RDONLY | O_CLOEXEC));
    thisapp::internal::SOutputHooks hooks;
    hooks.namedFilesOnly = true;
    thisapp::internal::SInPlaceWatch watch;
    // The copy, under its partial name and then its backup name, has the file's whole length only once its last hole
    // is made, after its last block. Once asked, the stop stays asked.
    bool asked = false;
    watch.stopRequested = [&] {
        for (auto const& entry : fs::directory_iterator(path("folder"))) {
            std::string const name = entry.path().filename().string();
            bool const copy = name.find(thisapp::internal::kPartialMark) != std::string::npos
                || name.find(thisapp::internal::kBackupMark) != std::string::npos;
            asked = asked || (copy && entry.file_size() == before.size());
        }
        return asked;
    };

    Result2 const r
        = thisapp::internal::writeInPlace({folder.get(), "out", thisapp::internal::SFileId::fromStat(statOf(out))},
            from.get(), 100 * 1024, watch, &hooks);

    EXPECT_EQ(r, (Result2{thisapp::codes::Stopped, {}}));
    EXPECT_EQ(read(out), before);
    EXPECT_EQ(read(path("folder/other")), before);
    EXPECT_EQ(namesIn(path("folder")), (std::vector<std::string>{"other", "out"}));
}

// Once the new contents are in place the job has succeeded: a backup copy that cannot be removed is logged and
// stays, told by that job and every later one as the older contents it holds (never as what a job that did not
// finish left, to be copied back), and left alone. Names that only look alike are not told.
TEST_F(InPlaceWrite, ABackupCopyLeftBesideTheOutputIsToldAndLeftAlone)
{
    nimbral::logger::internal::LogSender<char>::instance()->setLevel(nimbral::logger::ELogLevel::Warning);
    Bytes const plain = randomBytes(50000);
    std::string const in = write("plain", plain);
    fs::create_directory(path("folder"));
    std::string const out = sparseOutput("folder/out");
    Bytes const old = read(out);
    write("folder/out.quorvane-backup-abc", {1});
    write("folder/outer.quorvane-backup-abcdEFGH", {2});
    g_actAt = EInPlaceStep::BeforeBackupRemoved;
    g_fault = EIO;
    useHooks({false, nullptr, nullptr, faultAtStep});

    JobCallback finished;
    ASSERT_EQ(encrypt(job(in, out), &finished), Result2{});
    useHooks({});
    std::vector<std::string> const backups = backupPaths(out);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(read(backups.front()), old);
    EXPECT_TRUE(logged("3 writeInPlace: Failed to remove the backup copy "
        + fs::path(backups.front()).filename().string() + ". Error: " + std::strerror(EIO) + " (3/5)"));
    ASSERT_EQ(finished.sideFiles.size(), 1u);
    for (thisapp::SSideFiles const& found : {finished.sideFiles.front(), sideFilesBeside(out)}) {
        std::string const words = toldInEnglish(found);
        EXPECT_NE(words.find(backups.front() + " ("), std::string::npos) << words;
        EXPECT_NE(words.find("holds older contents"), std::string::npos) << words;
        EXPECT_EQ(words.find("did not finish"), std::string::npos) << words;
        EXPECT_EQ(words.find("Copy"), std::string::npos) << words;
    }

    JobCallback callback;
    EXPECT_EQ(encrypt(job(in, out), &callback), Result2{});
    EXPECT_EQ(callback.result, Result2{});
    EXPECT_FALSE(callback.stopped);
    EXPECT_EQ(read(backups.front()), old);
    EXPECT_EQ(backupPaths(out), backups);
    ASSERT_EQ(callback.sideFiles.size(), 1u);
    ASSERT_EQ(callback.sideFiles.front().backups.size(), 1u);
    EXPECT_EQ(callback.sideFiles.front().backups.front().kind, thisapp::EBackupKind::Older);
    std::vector<thisapp::SNoticeSentence> const told = thisapp::sideFilesSentences(callback.sideFiles.front());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(logged("3 startEncrypt: " + thisapp::englishSentence(told.front())));
    EXPECT_NE(thisapp::englishSentence(told.front()).find("holds older contents"), std::string::npos);
    ASSERT_EQ(decrypt(job(out, path("back"))), Result2{});
    EXPECT_EQ(read(path("back")), plain);
}

// An exception (here a hook's) that ends a write in place at one of its steps. Until the first byte is overwritten the
// file holds its old contents and the backup copy goes; from then until the new contents are on the disk, the old
// contents are put back and the backup copy stays, whole; once they are, it goes.
struct SThrowingStep
{
    char const* name;
    EInPlaceStep at;
    bool newContents; // what the output holds afterwards: the new contents, or its old ones
    bool backupStays;
};

void PrintTo(SThrowingStep const& step, std::ostream* out)
{
    *out << step.name;
}

class InPlaceException : public InPlaceWrite, public testing::WithParamInterface<SThrowingStep>
{
};

SThrowingStep const kThrowingSteps[] = {
    {"CopyingOld", EInPlaceStep::CopyingOld, false, false},
    {"OldKept", EInPlaceStep::OldKept, false, false},
    {"WritingNew", EInPlaceStep::WritingNew, false, true},
    {"BeforeTruncate", EInPlaceStep::BeforeTruncate, false, true},
    {"BeforeBackupRemoved", EInPlaceStep::BeforeBackupRemoved, true, false},
};

INSTANTIATE_TEST_SUITE_P(Steps, InPlaceException, testing::ValuesIn(kThrowingSteps),
    [](testing::TestParamInfo<SThrowingStep> const& info) { return std::string(info.param.name); });

void throwAtStep(EInPlaceStep step)
{
    if (step == g_actAt)
        throw std::runtime_error("a hook failed");
}

TEST_P(InPlaceException, NeverTakesTheOnlyWholeOldCopy)
{
    SThrowingStep const& at = GetParam();
    Bytes const plain = randomBytes(3u << 20);
    std::string const in = cipherOf(plain, "cipher");
    fs::create_directory(path("folder"));
    std::string const out = sparseOutput("folder/out");
    Bytes const old = read(out);
    g_actAt = at.at;
    useHooks({false, nullptr, throwAtStep, nullptr});

    EXPECT_THROW(decrypt(job(in, out)), std::runtime_error);

    useHooks({});
    EXPECT_EQ(read(out), at.newContents ? plain : old);
    EXPECT_EQ(read(path("folder/other")), read(out));
    std::vector<std::string> const backups = backupPaths(out);
    ASSERT_EQ(backups.size(), at.backupStays ? 1u : 0u);
    if (at.backupStays) {
        EXPECT_EQ(read(backups.front()), old);
    }
    EXPECT_EQ(namesIn(path("folder")).size(), at.backupStays ? 3u : 2u);
}

// How a case ends a write in place at a step: a fault of the work after it, a Stop, or an exception.
enum class EEnd
{
    Fault,
    Stop,
    Throw,
};

struct SRoomCase
{
    char const* name;
    EInPlaceStep at;
    EEnd end;
};

void PrintTo(SRoomCase const& room, std::ostream* out)
{
    *out << room.name;
}

class InPlaceRoom : public InPlaceWrite, public testing::WithParamInterface<SRoomCase>
{
};

SRoomCase const kRoomCases[] = {
    {"fault while copying the old contents", EInPlaceStep::CopyingOld, EEnd::Fault},
    {"stop once the old contents are kept", EInPlaceStep::OldKept, EEnd::Stop},
    {"throw while copying the old contents", EInPlaceStep::CopyingOld, EEnd::Throw},
    {"throw once the old contents are kept", EInPlaceStep::OldKept, EEnd::Throw},
    {"fault while writing the new contents", EInPlaceStep::WritingNew, EEnd::Fault},
    {"stop before the cut", EInPlaceStep::BeforeTruncate, EEnd::Stop},
    {"throw while writing the new contents", EInPlaceStep::WritingNew, EEnd::Throw},
};

INSTANTIATE_TEST_SUITE_P(
    Ends, InPlaceRoom, testing::ValuesIn(kRoomCases), [](testing::TestParamInfo<SRoomCase> const& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

void endAtStep(EInPlaceStep step)
{
    if (step != g_actAt)
        return;
    if (g_stop)
        g_stopEngine();
    if (g_fault < 0)
        throw std::runtime_error("a hook failed");
}

std::string fileSystemOf(std::string const& file)
{
    struct statfs info
    {
    };
    if (::statfs(file.c_str(), &info) != 0)
        return "an unknown file system";
    switch (info.f_type) {
    case EXT4_SUPER_MAGIC:
        return "ext4";
    case TMPFS_MAGIC:
        return "tmpfs";
    default:
        return "file system " + std::to_string(info.f_type);
    }
}

// New contents far larger than the old (3 MiB over 400 KiB) take room beyond the old end, which the write reserves
// before it copies anything. However the write ends before its new contents are in place, the file holds as many
// blocks as before: the holes it filled and what it took beyond the end are given back, on the test's own file
// system (ext4 ignores a hole punched beyond the end of a file; tmpfs does not, and counts reserved pages alike).
TEST_P(InPlaceRoom, AWriteThatEndsGivesBackTheRoomItReserved)
{
    SRoomCase const& room = GetParam();
    std::string const in = cipherOf(randomBytes(3u << 20), "cipher");
    fs::create_directory(path("folder"));
    std::string const out = sparseOutput("folder/out");
    SCOPED_TRACE("on " + fileSystemOf(out));
    Bytes const old = read(out);
    struct stat const before = statOf(out);
    auto const decryptor = thisapp::getDecryptor(job(in, out).alg);
    g_actAt = room.at;
    g_fault = room.end == EEnd::Fault ? EIO : room.end == EEnd::Throw ? -1 : 0;
    g_stop = room.end == EEnd::Stop;
    g_stopEngine = [&decryptor] { decryptor->stop(); };
    useHooks({false, nullptr, endAtStep, [](EInPlaceStep step) { return g_fault > 0 ? faultAtStep(step) : 0; }});

    if (room.end == EEnd::Throw) {
        EXPECT_THROW(decryptWith(job(in, out), decryptor, nullptr), std::runtime_error);
    } else {
        JobCallback callback;
        Result2 const r = decryptWith(job(in, out), decryptor, &callback);
        EXPECT_EQ(r.isSet(), room.end == EEnd::Fault) << text(r);
        EXPECT_EQ(callback.stopped, room.end == EEnd::Stop);
    }

    useHooks({});
    EXPECT_EQ(read(out), old);
    struct stat const after = statOf(out);
    EXPECT_EQ(after.st_size, before.st_size);
    // ext4 may keep one block of its own: the index its list of extents outgrew while the holes were filled.
    EXPECT_LE(after.st_blocks, before.st_blocks + before.st_blksize / 512) << "512-byte blocks";
}

TEST_F(InPlaceWrite, ACapabilityIsNotCarriedToTheNewContents)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give a file a capability";
    std::string const in = write("plain", randomBytes(1000));
    for (bool const secondLink : {false, true}) {
        SCOPED_TRACE(secondLink ? "written in place" : "renamed over");
        fs::remove_all(path("folder"));
        fs::create_directory(path("folder"));
        std::string const out = write("folder/out", randomBytes(3000, 2));
        if (secondLink)
            fs::create_hard_link(out, path("folder/other"));
        vfs_cap_data capability{};
        capability.magic_etc = VFS_CAP_REVISION_2 | VFS_CAP_FLAGS_EFFECTIVE;
        capability.data[0].permitted = 1u << CAP_NET_RAW;
        ASSERT_EQ(::setxattr(out.c_str(), "security.capability", &capability, sizeof(capability), 0), 0)
            << std::strerror(errno);

        ASSERT_EQ(encrypt(job(in, out)), Result2{});
        EXPECT_EQ(::getxattr(out.c_str(), "security.capability", nullptr, 0), -1);
        EXPECT_EQ(errno, ENODATA);
    }
}

std::string g_backupFolder;
struct stat g_backupSeen
{
};

void seeBackup(EInPlaceStep step)
{
    if (step != EInPlaceStep::OldKept)
        return;
    for (auto const& entry : fs::directory_iterator(g_backupFolder)) {
        if (entry.path().filename().string().find(".quorvane-backup-") != std::string::npos)
            ::stat(entry.path().c_str(), &g_backupSeen);
    }
}

// A job's backup copy is its own user's, readable by them alone, whoever owns the file written: a later job names only
// backups of its own user's, and one that the file's owner put there would be theirs, not a copy a job kept. Here
// root writes another user's file.
TEST_F(InPlaceWrite, TheBackupCopyIsTheJobUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser writes another user's file";
    std::string const in = write("plain", randomBytes(1000));
    std::string const folder = path("folder");
    fs::create_directory(folder);
    g_backupFolder = folder;
    std::string const out = folder + "/out";
    std::ofstream(out) << "theirs";
    fs::create_hard_link(out, folder + "/other");
    ASSERT_EQ(::chown(out.c_str(), qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0600), 0);
    g_backupSeen = {};
    useHooks({false, nullptr, seeBackup, nullptr});

    EXPECT_EQ(encrypt(job(in, out)), Result2{});
    EXPECT_EQ(g_backupSeen.st_uid, ::geteuid());
    EXPECT_EQ(g_backupSeen.st_gid, ::getegid());
    EXPECT_EQ(g_backupSeen.st_mode & 07777, 0600u);
}

// Two outputs whose long names begin alike (cut short in their side names) keep side names of their own: the backup
// copy that one's write in place kept is named beside that output only.
TEST_F(InPlaceWrite, TwoLongNamesThatBeginAlikeEachHaveTheirOwnBackup)
{
    std::string const in = write("plain", randomBytes(50000));
    fs::create_directory(path("folder"));
    std::string const stem(234, 'n');
    std::string const kept = sparseOutput("folder/" + stem + "-1");
    std::string const other = write("folder/" + stem + "-2", {1, 2, 3});
    g_actAt = EInPlaceStep::BeforeBackupRemoved;
    g_fault = EIO;
    useHooks({false, nullptr, nullptr, faultAtStep});
    ASSERT_EQ(encrypt(job(in, kept)), Result2{});
    useHooks({});

    EXPECT_EQ(sideFilesBeside(kept).backups.size(), 1u);
    EXPECT_TRUE(sideFilesBeside(other).empty());
    JobCallback callback;
    ASSERT_EQ(encrypt(job(in, other), &callback), Result2{});
    for (thisapp::SSideFiles const& found : callback.sideFiles)
        EXPECT_TRUE(found.empty());
    EXPECT_EQ(sideFilesBeside(kept).backups.size(), 1u);
}

// A lock someone else holds on the output: a job's (its write claim and its locks), or a program's of either kind.
struct SHeldLock
{
    char const* name;
    qvtest::SOthersLock lock;
    // What the check before the secret says while the lock is held.
    char const* checked;
    // Whose lock the job says it waits for.
    thisapp::ELockHolder holder;
    // What the job ends with where the lock is held longer than it waits.
    char const* busy;
};

void PrintTo(SHeldLock const& lock, std::ostream* out)
{
    *out << lock.name;
}

class OutputLocked : public InPlaceWrite, public testing::WithParamInterface<SHeldLock>
{
protected:
    // What a write in place of newer contents over "folder/out" (with a second link) did while the case's lock was held
    // by a child.
    struct SHeldWrite
    {
        Result2 result;
        // The tries at the lock it made while the child held it.
        int tries = 0;
        std::vector<thisapp::ELockHolder> told;
        Bytes newer;
    };

    // The write itself, watched: onTry hears each try refused while the child holds its lock, and gives whether the
    // child is to go now. hooks: the write's, or null.
    SHeldWrite writeWhileHeld(std::function<bool(int tries)> const& onTry, thisapp::internal::SOutputHooks const* hooks)
    {
        SHeldWrite done;
        fs::create_directory(path("folder"));
        std::string const out = sparseOutput("folder/out");
        done.newer = randomBytes(3000, 5);
        nimbral::io::CUniqueFd const from(::open(write("newer", done.newer).c_str(), O_RDONLY | O_CLOEXEC));
        nimbral::io::CUniqueFd const folder(::open(path("folder").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        EXPECT_TRUE(from && folder);
        pid_t holder = qvtest::holdLockInChild(out, GetParam().lock);
        EXPECT_GT(holder, 0) << std::strerror(errno);
        thisapp::internal::SInPlaceWatch watch;
        // Asked after every refused try (twice after the first), and while the contents are copied, once the child is
        // gone.
        watch.stopRequested = [&] {
            if (holder > 0 && onTry(++done.tries))
                qvtest::killChild(std::exchange(holder, -1));
            return false;
        };
        watch.lock.waitingFor = [&done](thisapp::ELockHolder whose) { done.told.push_back(whose); };
        done.result
            = thisapp::internal::writeInPlace({folder.get(), "out", thisapp::internal::SFileId::fromStat(statOf(out))},
                from.get(), static_cast<off_t>(done.newer.size()), watch, hooks);
        if (holder > 0)
            qvtest::killChild(holder);
        return done;
    }
};

using qvtest::ELockKind;
using thisapp::ELockHolder;

SHeldLock const kHeldLocks[] = {
    {"a job's locks", {ELockKind::DescriptionRecord, true, true}, "5/221", ELockHolder::AnotherJob, "5/214"},
    // The kind of a lock says nothing of who holds it: without a claim, it is a program's.
    {"a program's write lock of its open file description", {ELockKind::DescriptionRecord, true}, "5/223",
        ELockHolder::AnotherProgram, "5/224"},
    {"a program's write lock on a part", {ELockKind::ProcessRecord, true, false, 100, 50}, "5/223",
        ELockHolder::AnotherProgram, "5/224"},
    {"a program's write lock", {ELockKind::ProcessRecord, true}, "5/223", ELockHolder::AnotherProgram, "5/224"},
    {"a program's exclusive flock", {ELockKind::Flock, true}, "5/223", ELockHolder::AnotherProgram, "5/224"},
    {"a reader's read lock", {ELockKind::DescriptionRecord, false}, "0/0", ELockHolder::AnotherProgram, "5/224"},
    {"a backup tool's classic read lock", {ELockKind::ProcessRecord, false}, "0/0", ELockHolder::AnotherProgram,
        "5/224"},
    {"a reader's shared flock", {ELockKind::Flock, false}, "0/0", ELockHolder::AnotherProgram, "5/224"},
};

INSTANTIATE_TEST_SUITE_P(
    Locks, OutputLocked, testing::ValuesIn(kHeldLocks), [](testing::TestParamInfo<SHeldLock> const& info) {
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

// Only a write lock means that someone writes the output: the check before the secret refuses the job in words of its
// own while one is held (another job's, or another program's), and lets it through with a reader's lock. A job that
// has begun waits for either (a write under a read lock would change what its holder reads), says whose lock it waits
// for, and writes once the holder is gone.
TEST_P(OutputLocked, OnlyAWriteLockRefusesTheJobBeforeTheSecret)
{
    SHeldLock const& lock = GetParam();
    Bytes const plain = randomBytes(1000);
    std::string const in = write("plain", plain);
    fs::create_directory(path("folder"));
    std::string const out = sparseOutput("folder/out");
    pid_t holder = qvtest::holdLockInChild(out, lock.lock);
    ASSERT_GT(holder, 0) << std::strerror(errno);
    bool waited = false;
    g_onceWaiting = [&] {
        waited = true;
        qvtest::killChild(std::exchange(holder, -1));
    };
    useHooks({false, nullptr, actOnceWaiting, nullptr});

    EXPECT_EQ(text(thisapp::checkJobFiles(job(in, out))), lock.checked);
    JobCallback callback;
    EXPECT_EQ(encrypt(job(in, out), &callback), Result2{});
    if (holder > 0)
        qvtest::killChild(holder);

    EXPECT_TRUE(waited) << "the job did not wait for the lock";
    EXPECT_EQ(callback.waits, std::vector<ELockHolder>{lock.holder});
    // The wait is over when the saving goes on from nothing.
    auto const waitStart = std::find(callback.saving.begin(), callback.saving.end(), 0.0f);
    ASSERT_NE(waitStart, callback.saving.end());
    EXPECT_NE(std::find(std::next(waitStart), callback.saving.end(), 0.0f), callback.saving.end());
    EXPECT_EQ(thisapp::checkJobFiles(job(in, out)), Result2{});
    EXPECT_EQ(read(path("folder/other")), read(out));
    ASSERT_EQ(decrypt(job(out, path("back"))), Result2{});
    EXPECT_EQ(read(path("back")), plain);
}

// A lock held over several tries is told once: the write asks whose it is at every try, and tells only a change of
// holder. The holder goes after the write's third refusal.
TEST_P(OutputLocked, AWaitOverManyTriesIsToldOnce)
{
    SHeldWrite const done = writeWhileHeld([](int tries) { return tries == 3; }, nullptr);

    EXPECT_EQ(done.result, Result2{});
    EXPECT_GE(done.tries, 3) << "the write did not wait for the lock";
    EXPECT_EQ(done.told, std::vector<ELockHolder>{GetParam().holder});
    EXPECT_EQ(read(path("folder/out")), done.newer);
    EXPECT_EQ(read(path("folder/other")), done.newer);
}

// While the write waits for a lock of one kind it holds none of the other: a program that holds a record lock and
// then asks for a flock() (or the other way round) gets it at once, as it would with no job there.
TEST_P(OutputLocked, AWaitHoldsNoLockOfTheOtherKind)
{
    bool const flockHeld = GetParam().lock.kind == ELockKind::Flock;
    std::string const out = path("folder/out");
    std::vector<std::string> taken;
    SHeldWrite const done = writeWhileHeld(
        [&](int tries) {
            nimbral::io::CUniqueFd const other(::open(out.c_str(), O_RDWR | O_CLOEXEC));
            struct flock whole
            {
            };
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            bool const got = flockHeld ? ::fcntl(other.get(), F_OFD_SETLK, &whole) == 0
                                       : ::flock(other.get(), LOCK_EX | LOCK_NB) == 0;
            taken.push_back(got ? "taken" : std::string("refused: ") + std::strerror(errno));
            return tries == 3;
        },
        nullptr);

    EXPECT_EQ(done.result, Result2{});
    EXPECT_GE(taken.size(), 3u);
    EXPECT_EQ(taken, std::vector<std::string>(taken.size(), "taken"));
    EXPECT_EQ(read(out), done.newer);
}

// A lock held longer than the write waits refuses it with words that name the holder where it is known to be a
// program, as the wait did; the file is left as it was.
TEST_P(OutputLocked, ALockHeldTooLongIsToldAsItsHoldersRefusal)
{
    thisapp::internal::SOutputHooks hooks;
    hooks.lockWait = std::chrono::milliseconds(300);
    std::string const out = path("folder/out");
    SHeldWrite const done = writeWhileHeld([](int) { return false; }, &hooks);

    EXPECT_EQ(text(done.result), GetParam().busy);
    std::string words;
    thisapp::CErrMsg().message(done.result.primary.category, done.result.primary.code, words);
    EXPECT_EQ(words,
        GetParam().holder == ELockHolder::AnotherProgram
            ? "Another program kept the output file locked for more than a minute"
            : "Another job or program kept the output file locked for more than a minute");
    EXPECT_EQ(done.told, std::vector<ELockHolder>{GetParam().holder});
    EXPECT_NE(read(out), done.newer);
    EXPECT_EQ(read(out), read(path("folder/other")));
    EXPECT_EQ(namesIn(path("folder")), (std::vector<std::string>{"other", "out"}));
}

TEST_F(InPlaceWrite, SavingProgressReachesTheCallback)
{
    std::string const in = cipherOf(randomBytes(3u << 20), "cipher");
    fs::create_directory(path("folder"));
    std::string const out = sparseOutput("folder/out");
    JobCallback inPlace;
    ASSERT_EQ(decrypt(job(in, out), &inPlace), Result2{});
    // A file system with locks leaves nothing to tell of how the output was written.
    EXPECT_TRUE(inPlace.notices.empty());
    ASSERT_FALSE(inPlace.saving.empty());
    EXPECT_TRUE(std::is_sorted(inPlace.saving.begin(), inPlace.saving.end()));
    EXPECT_EQ(inPlace.saving.back(), 100.0f);

    JobCallback renamed;
    ASSERT_EQ(decrypt(job(in, path("new")), &renamed), Result2{});
    EXPECT_TRUE(renamed.saving.empty());
}

// What another program that ignores the job's locks does to the output, through a descriptor of its own, at a step of
// the write: once the first block of the new contents is written over the old, or once the job has cut the file to
// their length (none: nobody disturbs the write).
struct SOthersChange
{
    char const* name;
    void (*change)(int fd);
    EInPlaceStep at;
    // The result's codes; empty for a job that succeeds.
    char const* expected;
};

std::string g_changedBy;
void (*g_othersChange)(int fd) = nullptr;
EInPlaceStep g_changeAt = EInPlaceStep::WritingNew;

void changeAtItsStep(EInPlaceStep step)
{
    if (step != g_changeAt || g_othersChange == nullptr)
        return;
    nimbral::io::CUniqueFd const other(::open(g_changedBy.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(other.valid());
    std::exchange(g_othersChange, nullptr)(other.get());
}

void (*const kNoChange)(int) = nullptr;

void writeSixteenBytes(int fd)
{
    EXPECT_EQ(::pwrite(fd, "sixteen bytes!!!", 16, 200), 16);
}

void cutToHalf(int fd)
{
    struct stat info
    {
    };
    ASSERT_EQ(::fstat(fd, &info), 0);
    EXPECT_EQ(::ftruncate(fd, info.st_size / 2), 0);
}

void appendSixteenBytes(int fd)
{
    struct stat info
    {
    };
    ASSERT_EQ(::fstat(fd, &info), 0);
    EXPECT_EQ(::pwrite(fd, "sixteen bytes!!!", 16, info.st_size), 16);
}

// A change once the job has cut the file to the new length is seen by the read-back alone: a longer file by its
// length, a shorter one by reads that end early (and must end).
SOthersChange const kOthersChanges[] = {
    {"nobody", kNoChange, EInPlaceStep::WritingNew, ""},
    {"16 bytes written at offset 200", writeSixteenBytes, EInPlaceStep::WritingNew, "5/225"},
    {"the file cut to half its length", cutToHalf, EInPlaceStep::WritingNew, "5/225"},
    {"16 bytes appended after the cut to the new length", appendSixteenBytes, EInPlaceStep::Flushing, "5/225"},
    {"the file cut to half after the cut to the new length", cutToHalf, EInPlaceStep::Flushing, "5/225"},
};

void PrintTo(SOthersChange const& change, std::ostream* out)
{
    *out << change.name;
}

class OthersChange : public InPlaceWrite, public testing::WithParamInterface<SOthersChange>
{
};

INSTANTIATE_TEST_SUITE_P(WhileWritten, OthersChange, testing::ValuesIn(kOthersChanges),
    [](testing::TestParamInfo<SOthersChange> const& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The output would not hold what the job wrote: the write fails in words of its own, the old contents go back under
// both names and no copy stays, nor is an output told as left. A write that nobody disturbs succeeds, and its output
// stands as the job left it. 3 MiB of new contents, so that more blocks follow the change.
TEST_P(OthersChange, AnOutputThatDoesNotHoldTheNewContentsIsNotCalledWhole)
{
    SOthersChange const& c = GetParam();
    Bytes const plain = randomBytes(3u << 20, 7);
    std::string const in = write("plain", plain);
    fs::create_directory(path("folder"));
    std::string const out = sparseOutput("folder/out");
    Bytes const before = read(out);
    g_changedBy = out;
    g_othersChange = c.change;
    g_changeAt = c.at;
    useHooks({false, nullptr, changeAtItsStep, nullptr});
    JobCallback callback;

    // A read-back that never ended on a file shorter than the new contents would hold the whole run until its time
    // limit: the alarm's default action ends the program long before (the job takes about a second).
    ::alarm(120);
    Result2 const result = encrypt(job(in, out), &callback);
    ::alarm(0);
    useHooks({});

    EXPECT_EQ(result.isSet() ? text(result) : std::string(), c.expected);
    EXPECT_EQ(namesIn(path("folder")), (std::vector<std::string>{"other", "out"}));
    if (result.isSet()) {
        EXPECT_EQ(read(out), before);
        EXPECT_EQ(read(path("folder/other")), before);
        EXPECT_TRUE(callback.outputsWritten.empty());
        return;
    }
    EXPECT_EQ(read(path("folder/other")), read(out));
    ASSERT_EQ(decrypt(job(out, path("again"))), Result2{});
    EXPECT_TRUE(read(path("again")) == plain);
    ASSERT_EQ(callback.outputsWritten.size(), 1u);
    EXPECT_EQ(
        thisapp::outputNow(QString::fromStdString(out), callback.outputsWritten[0]), thisapp::EOutputNow::AsWritten);
}

// The comparison of the written contents is part of the write's progress, which goes on moving after the new contents
// are on the disk, and it hears Stop as the copies do: a Stop asked once they are flushed (where none is heard) puts
// the old contents back.
std::function<void()> g_atFlush;

void actAtFlush(EInPlaceStep step)
{
    if (step == EInPlaceStep::Flushing && g_atFlush)
        std::exchange(g_atFlush, nullptr)();
}

TEST_F(InPlaceWrite, TheComparisonIsToldInTheProgressAndHearsStop)
{
    std::string const in = write("plain", randomBytes(3u << 20, 8));
    for (bool const stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped once flushed" : "run to its end");
        fs::remove_all(path("folder"));
        fs::create_directory(path("folder"));
        std::string const out = sparseOutput("folder/out");
        Bytes const before = read(out);
        auto const encryptor = thisapp::getEncryptor(job(in, out).alg);
        JobCallback callback;
        std::size_t toldByTheFlush = 0;
        g_atFlush = [&] {
            toldByTheFlush = callback.saving.size();
            if (stop)
                encryptor->stop();
        };
        useHooks({false, nullptr, actAtFlush, nullptr});

        Result2 const result = encryptWith(job(in, out), encryptor, &callback);
        useHooks({});

        EXPECT_EQ(result, Result2{});
        EXPECT_EQ(callback.stopped, stop);
        ASSERT_FALSE(callback.saving.empty());
        EXPECT_TRUE(std::is_sorted(callback.saving.begin(), callback.saving.end()));
        if (stop) {
            EXPECT_TRUE(read(out) == before);
            EXPECT_TRUE(read(path("folder/other")) == before);
        } else {
            ASSERT_GT(toldByTheFlush, 0u);
            EXPECT_LT(callback.saving[toldByTheFlush - 1], 100.0f);
            EXPECT_GT(callback.saving.size(), toldByTheFlush);
            EXPECT_EQ(callback.saving.back(), 100.0f);
        }
        EXPECT_EQ(namesIn(path("folder")), (std::vector<std::string>{"other", "out"}));
    }
}

// The two jobs of one process, told apart in the step hook by the thread that runs each.
thread_local int t_job = 0;
std::mutex g_turnMutex;
std::condition_variable g_turnChanged;
bool g_firstHolds = false;
bool g_secondWaits = false;
bool g_firstMayGoOn = false;

// The first job holds its lock, its backup copy made, until it may go on; the second says when it waits for that.
void takeTurns(EInPlaceStep step)
{
    std::unique_lock<std::mutex> lock(g_turnMutex);
    if (t_job == 1 && step == EInPlaceStep::OldKept) {
        g_firstHolds = true;
        g_turnChanged.notify_all();
        g_turnChanged.wait(lock, [] { return g_firstMayGoOn; });
    }
    if (t_job == 2 && step == EInPlaceStep::WaitingForLock) {
        g_secondWaits = true;
        g_turnChanged.notify_all();
    }
}

void awaitTurn(bool const& flag)
{
    std::unique_lock<std::mutex> lock(g_turnMutex);
    g_turnChanged.wait(lock, [&flag] { return flag; });
}

// Two jobs of one process writing one output in place exclude each other: the second waits for the first and then
// writes its own contents; stopped while it waits, it ends at once and touches nothing.
TEST_F(InPlaceWrite, TwoJobsOfOneProcessTakeTurns)
{
    Bytes const firstPlain = randomBytes(1u << 20, 11);
    Bytes const secondPlain = randomBytes(300000, 12);
    std::string const first = cipherOf(firstPlain, "first");
    std::string const second = cipherOf(secondPlain, "second");
    for (bool const stopSecond : {false, true}) {
        SCOPED_TRACE(stopSecond ? "the second stopped while it waits" : "both run");
        fs::remove_all(path("folder"));
        fs::create_directory(path("folder"));
        std::string const out = sparseOutput("folder/out");
        Bytes const old = read(out);
        g_firstHolds = g_secondWaits = g_firstMayGoOn = false;
        useHooks({false, nullptr, takeTurns, nullptr});

        Result2 firstResult;
        std::thread firstJob([&] {
            t_job = 1;
            firstResult = decrypt(job(first, out));
        });
        awaitTurn(g_firstHolds);
        auto const decryptor = thisapp::getDecryptor(job(second, out).alg);
        JobCallback secondCallback;
        Result2 secondResult;
        std::thread secondJob([&] {
            t_job = 2;
            secondResult = decryptWith(job(second, out), decryptor, &secondCallback);
        });
        awaitTurn(g_secondWaits);
        if (stopSecond) {
            decryptor->stop();
            secondJob.join();
            EXPECT_EQ(read(out), old);
        }
        {
            std::lock_guard<std::mutex> lock(g_turnMutex);
            g_firstMayGoOn = true;
        }
        g_turnChanged.notify_all();
        firstJob.join();
        if (!stopSecond)
            secondJob.join();

        EXPECT_EQ(firstResult, Result2{});
        EXPECT_EQ(secondResult, Result2{});
        EXPECT_EQ(secondCallback.stopped, stopSecond);
        Bytes const expected = stopSecond ? firstPlain : secondPlain;
        EXPECT_EQ(read(out), expected);
        EXPECT_EQ(read(path("folder/other")), expected);
        EXPECT_EQ(namesIn(path("folder")), (std::vector<std::string>{"other", "out"}));
    }
}

} // namespace
