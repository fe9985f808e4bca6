// Jobs on a file system without a rename that refuses to replace (a hard link and an unlink stand in for it), and
// with calls that fail where a case asks (FileSystemFaults.h): what the job reports matches what is on the disk.
#include "FileSystemFaults.h"
#include "JobDriverFixture.h"

#include "io/UniqueFd.h"
#include "thisapp/ContentsMarks.h"
#include "thisapp/LeftBackups.h"
#include "thisapp/OutputPath.h"

#include "logger/LogLevel.h"
#include "logger/LogSender.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

using namespace jobtest;
using thisapp::internal::EInPlaceStep;

class FileSystemFaults : public JobDriver
{
protected:
    void SetUp() override
    {
        JobDriver::SetUp();
        nimbral::logger::internal::LogSender<char>::instance()->setLevel(nimbral::logger::ELogLevel::Warning);
    }
    void TearDown() override
    {
        qvtest::failNextUnlink({}, 0);
        qvtest::failNextOpen({}, 0);
        qvtest::refuseAttributes({}, 0);
        qvtest::answerAsRamfs(false);
        qvtest::refuseAttributeRemoval({}, 0);
        qvtest::actBeforeOpen({}, 0, {});
        JobDriver::TearDown();
    }
};

// Once the link has put the whole output at its name, the job has succeeded, though the unlink of its temporary name
// fails: that name stays as a second link of the output, logged as such, and the next job on that output removes it.
TEST_F(FileSystemFaults, AnOutputAtItsNameWhoseTemporaryNameStaysIsPutInPlace)
{
    useHooks({true});
    Bytes const plain = randomBytes(100000, 1);
    std::string const in = write("plain", plain);
    std::string const out = path("out");
    qvtest::failNextUnlink(".quorvane-partial-", EIO);

    JobCallback callback;
    EXPECT_EQ(encrypt(job(in, out), &callback), Result2{});
    EXPECT_EQ(callback.result, Result2{});
    EXPECT_FALSE(callback.stopped);
    std::vector<std::string> names = listing();
    ASSERT_EQ(names.size(), 3u);
    std::string const leftover = names.at(1);
    EXPECT_EQ(leftover.rfind("out.quorvane-partial-", 0), 0u) << leftover;
    EXPECT_EQ(statOf(out).st_ino, statOf(path(leftover)).st_ino);
    EXPECT_EQ(statOf(out).st_nlink, 2u);
    EXPECT_TRUE(logged("3 saveOutput: The output file is in place, but its temporary name " + leftover
        + " stays beside it as a second name of it until the next job on this output removes that name. Error: "
        + std::strerror(EIO) + " (3/5)"));
    // A second name of the finished output is nothing a job left unfinished.
    EXPECT_TRUE(callback.sideFiles.empty());
    EXPECT_EQ(decrypt(job(out, path("back"))), Result2{});
    EXPECT_EQ(read(path("back")), plain);

    EXPECT_EQ(encrypt(job(in, out)), Result2{});
    EXPECT_EQ(listing(), (std::vector<std::string>{"back", "out", "plain"}));
    EXPECT_EQ(statOf(out).st_nlink, 1u);
}

int failRemovingTheBackup(EInPlaceStep step)
{
    return step == EInPlaceStep::BeforeBackupRemoved ? EIO : 0;
}

int failWritingTheNewContents(EInPlaceStep step)
{
    return step == EInPlaceStep::BeforeTruncate ? EIO : 0;
}

// A write in place that fails puts the old contents back, and with them the file's contents mark; where its copy
// cannot be removed then, later looks tell that copy as what the file held before, never as the old contents of an
// incomplete file nor as older ones: the file holds them whole again. The same where the file system refuses the
// contents mark.
TEST_F(FileSystemFaults, APutBackWhoseCopyStaysIsToldAsTheOldContents)
{
    for (bool const refused : {false, true}) {
        SCOPED_TRACE(refused ? "contents mark refused" : "contents mark set");
        std::string const folder = refused ? "refused" : "set";
        fs::create_directory(path(folder));
        std::string const in = write(folder + "/plain", randomBytes(50000, 1));
        std::string const out = path(folder + "/out");
        ASSERT_EQ(encrypt(job(in, out)), Result2{});
        Bytes const old = read(out);
        ASSERT_EQ(::chmod(out.c_str(), 0600), 0);
        fs::create_hard_link(out, path(folder + "/other"));
        qvtest::refuseAttributes(refused ? thisapp::internal::kContentsMark : "", ENOSPC);
        qvtest::failNextUnlink(".quorvane-backup-", EIO);
        useHooks({false, nullptr, nullptr, failWritingTheNewContents});

        EXPECT_TRUE(encrypt(job(write(folder + "/again", randomBytes(60000, 2)), out)).isSet());
        useHooks({});
        qvtest::refuseAttributes({}, 0);
        EXPECT_EQ(read(out), old);
        thisapp::SSideFiles const later = sideFilesBeside(out);
        ASSERT_EQ(later.backups.size(), 1u);
        EXPECT_EQ(later.backups.front().kind, thisapp::EBackupKind::Restorable);
        EXPECT_EQ(read(later.backups.front().path), old);
    }
}

// Where the file system keeps no user attributes, a backup copy cannot be marked as older: the job that wrote the
// output whole still tells it as older, and later looks, which cannot know, offer it back.
TEST_F(FileSystemFaults, WithoutUserAttributesOnlyTheFinishingJobKnowsABackupAsOlder)
{
    Bytes const plain = randomBytes(50000, 1);
    std::string const in = write("plain", plain);
    std::string const out = write("out", randomBytes(3000, 2));
    fs::create_hard_link(out, path("other"));
    qvtest::refuseAttributes("user.", ENOTSUP);
    useHooks({false, nullptr, nullptr, failRemovingTheBackup});

    JobCallback callback;
    EXPECT_EQ(encrypt(job(in, out), &callback), Result2{});
    useHooks({});
    ASSERT_EQ(callback.sideFiles.size(), 1u);
    ASSERT_EQ(callback.sideFiles.front().backups.size(), 1u);
    EXPECT_EQ(callback.sideFiles.front().backups.front().kind, thisapp::EBackupKind::Older);
    EXPECT_NE(toldInEnglish(callback.sideFiles.front()).find("holds older contents"), std::string::npos);

    thisapp::SSideFiles const later = sideFilesBeside(out);
    ASSERT_EQ(later.backups.size(), 1u);
    EXPECT_NE(later.backups.front().kind, thisapp::EBackupKind::Older);
    EXPECT_NE(toldInEnglish(later).find("Copy it back"), std::string::npos);
}

// A backup copy is marked as older through a descriptor opened by its name once more, after it was judged: a file
// put under that name in the meantime (here another of the user's own) is neither marked nor told as older, while
// the next marking, which judges it, marks it.
TEST_F(FileSystemFaults, AFilePutUnderABackupsNameBeforeItIsMarkedIsNotMarkedOlder)
{
    write("out", randomBytes(3000, 2));
    std::string const backup = write("out.quorvane-backup-AbCd1234", randomBytes(3000, 3));
    Bytes const put = randomBytes(3000, 4);
    std::string const other = write("other", put);
    nimbral::io::CUniqueFd const folder(::open(m_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    // The first open of the name is the look that judges the copy; the second, the one that marks it.
    qvtest::actBeforeOpen(".quorvane-backup-", 1, [&] { fs::rename(other, backup); });

    int err = -1;
    EXPECT_EQ(thisapp::internal::markBackupsOlder(folder.get(), "out", nullptr, err), std::vector<std::string>{});
    EXPECT_EQ(err, 0);
    EXPECT_LT(::getxattr(backup.c_str(), thisapp::internal::kOlderMark, nullptr, 0), 0);
    EXPECT_EQ(read(backup), put);

    EXPECT_EQ(thisapp::internal::markBackupsOlder(folder.get(), "out", nullptr, err).size(), 1u);
    EXPECT_EQ(err, 0);
    EXPECT_GE(::getxattr(backup.c_str(), thisapp::internal::kOlderMark, nullptr, 0), 0);
}

// The backup copy of a write in place takes its backup name by a link and an unlink here. Once the link has given it
// that name, the copy is kept, though the unlink of its partial name fails: the job goes on and writes the file, and
// the partial name, a second link of the copy, is gone after the next job.
TEST_F(FileSystemFaults, ABackupAtItsNameWhosePartialNameStaysLetsTheJobGoOn)
{
    useHooks({true});
    Bytes const plain = randomBytes(50000, 1);
    std::string const in = write("plain", plain);
    std::string const out = write("out", randomBytes(3000, 2));
    fs::create_hard_link(out, path("other"));
    qvtest::failNextUnlink(".quorvane-partial-", EIO);

    JobCallback callback;
    EXPECT_EQ(encrypt(job(in, out), &callback), Result2{});
    EXPECT_EQ(callback.result, Result2{});
    EXPECT_EQ(statOf(out).st_ino, statOf(path("other")).st_ino);
    useHooks({});
    EXPECT_EQ(decrypt(job(path("other"), path("back"))), Result2{});
    EXPECT_EQ(read(path("back")), plain);

    EXPECT_EQ(encrypt(job(in, out)), Result2{});
    EXPECT_EQ(listing(), (std::vector<std::string>{"back", "other", "out", "plain"}));
}

// A file system that gives no free-room figures and reserves nothing ahead (ramfs) is not taken for a full one: an
// output with a second link is written in place there, larger than before, where it was refused with ENOSPC.
TEST_F(FileSystemFaults, AnOutputOnAFileSystemWithoutRoomFiguresIsWrittenInPlace)
{
    Bytes const plain = randomBytes(300000, 1);
    std::string const in = write("plain", plain);
    std::string const out = write("out", randomBytes(5000, 2));
    fs::create_hard_link(out, path("other"));
    qvtest::answerAsRamfs(true);

    EXPECT_EQ(encrypt(job(in, out)), Result2{});

    qvtest::answerAsRamfs(false);
    EXPECT_EQ(read(path("other")), read(out));
    EXPECT_EQ(statOf(out).st_ino, statOf(path("other")).st_ino);
    EXPECT_EQ(decrypt(job(out, path("back"))), Result2{});
    EXPECT_EQ(read(path("back")), plain);
    EXPECT_EQ(listing(), (std::vector<std::string>{"back", "other", "out", "plain"}));
}

// Where the partial name a backup copy kept cannot be removed either once the job has finished, the copy keeps its
// backup name: the job's report tells it as the older contents it is, never as a partial output of a job that did not
// finish, and the next job removes the partial name.
TEST_F(FileSystemFaults, AFinishedJobsCopyWhosePartialNameStaysIsToldAsOlderContents)
{
    useHooks({true});
    std::string const in = write("plain", randomBytes(50000, 1));
    Bytes const old = randomBytes(3000, 2);
    std::string const out = write("out", old);
    fs::create_hard_link(out, path("other"));
    qvtest::failNextUnlink(".quorvane-partial-", EIO, 2);

    JobCallback callback;
    EXPECT_EQ(encrypt(job(in, out), &callback), Result2{});
    useHooks({});
    std::vector<std::string> names = listing();
    ASSERT_EQ(names.size(), 5u);
    std::string const backup = names.at(2);
    EXPECT_EQ(backup.rfind("out.quorvane-backup-", 0), 0u) << backup;
    EXPECT_EQ(names.at(3).rfind("out.quorvane-partial-", 0), 0u) << names.at(3);
    EXPECT_EQ(read(path(backup)), old);
    ASSERT_EQ(callback.sideFiles.size(), 1u);
    std::string const told = toldInEnglish(callback.sideFiles.front());
    EXPECT_EQ(told.find("did not finish"), std::string::npos) << told;
    EXPECT_NE(told.find(backup + " ("), std::string::npos) << told;
    EXPECT_NE(told.find("holds older contents"), std::string::npos) << told;

    EXPECT_EQ(encrypt(job(in, out)), Result2{});
    EXPECT_EQ(listing(), (std::vector<std::string>{"other", "out", backup, "plain"}));
}

// A job whose own temporary output cannot be removed (where the file system has no unnamed files) names it in its
// report, in words that say what it holds, and lets go of it when it ends: the next job removes it as abandoned.
struct SLeftTemporaryCase
{
    char const* name;
    // The output's old contents stay: the password is wrong, and the job fails before anything is written.
    bool fails;
    // Unlinks of partial names that go through before the job's own temporary one: a backup copy written in place
    // takes its backup name by a link and an unlink here.
    int unlinksBefore;
    // The words of the report.
    char const* told;
};

SLeftTemporaryCase const kLeftTemporaryCases[] = {
    {"written_in_place", false, 1, " holds a second copy of what this job wrote to the output file"},
    {"failed", true, 0, "A job that did not finish left "},
};

void PrintTo(SLeftTemporaryCase const& leftCase, std::ostream* out)
{
    *out << leftCase.name;
}

class LeftTemporary : public FileSystemFaults, public testing::WithParamInterface<SLeftTemporaryCase>
{
};

INSTANTIATE_TEST_SUITE_P(Jobs, LeftTemporary, testing::ValuesIn(kLeftTemporaryCases),
    [](testing::TestParamInfo<SLeftTemporaryCase> const& info) { return std::string(info.param.name); });

TEST_P(LeftTemporary, IsNamedInTheJobsReport)
{
    SLeftTemporaryCase const& leftCase = GetParam();
    Bytes const plain = randomBytes(50000, 1);
    std::string const enc = path("enc");
    ASSERT_EQ(encrypt(job(write("plain", plain), enc)), Result2{});
    // A second link makes the output one that is written in place.
    Bytes const old = randomBytes(3000, 2);
    std::string const out = write("out", old);
    fs::create_hard_link(out, path("other"));
    useHooks({true});
    qvtest::failNextUnlink(".quorvane-partial-", EIO, 1, leftCase.unlinksBefore);

    JobCallback callback;
    Result2 const result = decrypt(job(enc, out, leftCase.fails ? "wrong" : "secret"), &callback);

    EXPECT_EQ(result, leftCase.fails ? fail(4003) : Result2{});
    EXPECT_EQ(read(out), leftCase.fails ? old : plain);
    std::vector<std::string> const left = listing();
    auto const partial = std::find_if(
        left.begin(), left.end(), [](std::string const& name) { return name.rfind("out.quorvane-partial-", 0) == 0; });
    ASSERT_NE(partial, left.end());
    std::string const leftPath = path(*partial);
    EXPECT_EQ(read(leftPath), leftCase.fails ? Bytes{} : plain);
    EXPECT_EQ(statOf(leftPath).st_mode & 0777, 0600u);
    ASSERT_EQ(callback.sideFiles.size(), 1u);
    std::string const report = toldInEnglish(callback.sideFiles.front());
    EXPECT_NE(report.find(leftPath), std::string::npos) << report;
    EXPECT_NE(report.find(leftCase.told), std::string::npos) << report;
    EXPECT_TRUE(logged("3 saveOutput: Failed to remove the temporary output file " + *partial
        + ". Error: " + std::strerror(EIO) + " (3/5)"));

    // The job has ended and holds it no more: the next job takes it for abandoned and removes it.
    useHooks({});
    EXPECT_EQ(decrypt(job(enc, out)), Result2{});
    EXPECT_EQ(listing(), (std::vector<std::string>{"enc", "other", "out", "plain"}));
}

// A folder just made for an output that cannot be opened (no descriptor left) goes again when the making fails there,
// with the folders made before it: what is made for an output that is not kept is removed.
TEST_F(FileSystemFaults, AMadeFolderThatCannotBeOpenedIsRemoved)
{
    struct
    {
        char const* output;
        // The folder made whose open fails: the last one.
        char const* failing;
    } const cases[] = {{"made/out", "made"}, {"made/made2/out", "made2"}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.output);
        thisapp::internal::SOutputEnd end;
        ASSERT_EQ(thisapp::internal::walkOutputPath(path(c.output), true, end), Result{});
        qvtest::failNextOpen(c.failing, EMFILE);
        {
            thisapp::internal::CMadeFolders folders;
            EXPECT_EQ(folders.makeFor(end), (Result{3, EMFILE}));
        }

        EXPECT_EQ(listing(), std::vector<std::string>{});
        qvtest::failNextOpen({}, 0);
    }
}

// Root's job gives the new file of another user's output to that user, marked (the hand-over mark) while it is still
// root's. Where the file system keeps no such mark, no unmarked partial output is handed over, which a kill could
// leave as that user's file: the file is written in place instead. Where the mark cannot be taken off once the output
// is renamed into place, the job still succeeds, and says so: only root sees the mark, and it stays.
struct SHandOverCase
{
    char const* name;
    // What the file system refuses: setting attributes (fsetxattr) or taking them off (fremovexattr).
    void (*refuse)(std::string const& prefix, int err);
    int err;
    bool renamed;
    std::vector<thisapp::EOutputNotice> notices;
};

SHandOverCase const kHandOverCases[] = {
    {"no_mark_kept", qvtest::refuseAttributes, ENOTSUP, false, {}},
    {"mark_not_taken_off", qvtest::refuseAttributeRemoval, EIO, true, {thisapp::EOutputNotice::HandOverMarkLeft}},
};

void PrintTo(SHandOverCase const& handOver, std::ostream* out)
{
    *out << handOver.name;
}

class HandOver : public FileSystemFaults, public testing::WithParamInterface<SHandOverCase>
{
};

INSTANTIATE_TEST_SUITE_P(Marks, HandOver, testing::ValuesIn(kHandOverCases),
    [](testing::TestParamInfo<SHandOverCase> const& info) { return std::string(info.param.name); });

TEST_P(HandOver, ToAnotherUserIsWhatTheJobSays)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root gives a file to another user";
    SHandOverCase const& handOver = GetParam();
    Bytes const plain = randomBytes(100000, 1);
    std::string const in = write("plain", plain);
    std::string const out = write("out", randomBytes(3000, 2));
    ASSERT_EQ(::chown(out.c_str(), qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid), 0);
    ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
    struct stat const before = statOf(out);
    handOver.refuse("trusted.", handOver.err);

    JobCallback callback;
    EXPECT_EQ(encrypt(job(in, out), &callback), Result2{});

    EXPECT_EQ(callback.result, Result2{});
    EXPECT_EQ(callback.notices, handOver.notices);
    struct stat const after = statOf(out);
    EXPECT_EQ(after.st_ino != before.st_ino, handOver.renamed);
    EXPECT_EQ(after.st_uid, qvtest::kUnprivilegedUid);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(::getxattr(out.c_str(), thisapp::internal::kHandedOverMark, nullptr, 0) >= 0, handOver.renamed);
    EXPECT_EQ(listing(), (std::vector<std::string>{"out", "plain"}));
    handOver.refuse({}, 0);
    EXPECT_EQ(decrypt(job(out, path("back"))), Result2{});
    EXPECT_EQ(read(path("back")), plain);
}

} // namespace
