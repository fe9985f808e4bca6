// The job driver over real files: what it refuses before touching a file, what it opens, and what a job leaves.

#include "JobDriverFixture.h"
#include "io/UniqueFd.h"
#include "thisapp/ContentsMarks.h"
#include "thisapp/FileHelpers.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace jobtest;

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

// On a file system that tells case apart, a name that differs only in case is another file.
TEST_F(JobDriver, ANameInOtherCaseIsAnotherFile)
{
    Bytes const plain = randomBytes(3000);
    std::string const in = write("victim.txt", plain);
    EXPECT_EQ(encrypt(job(in, path("VICTIM.txt"))), Result2{});
    EXPECT_EQ(read(in), plain);
    ASSERT_EQ(decrypt(job(path("VICTIM.txt"), path("Victim.txt"))), Result2{});
    EXPECT_EQ(read(path("Victim.txt")), plain);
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
}

// The job tells which input it read, from the descriptor it read it through, before its finished report: the
// state the file had when the job opened it, whether the file had another once the job had read it, and a watch on
// it that sees what others do to it, never the job's own reads. A file saved over the input's name while the job
// reads is not the one told; the job read the old one to its end, whose last name went (a change of its own).
TEST_F(JobDriver, TellsTheInputAsItReadIt)
{
    const struct
    {
        char const* name;
        // What happens to the input once the job has started: "", "appended" or "replaced" (a new file renamed over
        // its name).
        std::string change;
        thisapp::EFileChange whileRead;
    } cases[] = {
        {"unchanged", "", thisapp::EFileChange::None},
        {"appended while read", "appended", thisapp::EFileChange::Contents},
        // The file read lost its last name: its link count and change time moved, which the watch tells as the
        // attributes they are.
        {"replaced at its name while read", "replaced", thisapp::EFileChange::Attributes},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const in = write("plain", randomBytes(70000));
        struct stat opened = {};
        ASSERT_EQ(::stat(in.c_str(), &opened), 0);
        JobCallback callback;
        callback.onStart = [&] {
            if (c.change == "appended") {
                std::ofstream(in, std::ios::binary | std::ios::app) << "more";
            } else if (c.change == "replaced") {
                ASSERT_EQ(::rename(write("new", randomBytes(10)).c_str(), in.c_str()), 0);
            }
        };

        ASSERT_EQ(encrypt(job(in, path("cipher")), &callback), Result2{});

        ASSERT_EQ(callback.inputsRead.size(), 1u);
        EXPECT_EQ(callback.finishedBeforeInputRead, 0);
        EXPECT_TRUE(callback.inputsRead[0].opened == thisapp::SFileState::of(opened));
        EXPECT_EQ(callback.inputsRead[0].whileRead, c.whileRead);
        ASSERT_NE(callback.inputsRead[0].watch, nullptr);
        EXPECT_EQ(callback.inputsRead[0].watch->change() != thisapp::EFileChange::None, !c.change.empty());
        ASSERT_EQ(fs::remove(in), true);
    }

    // An input that cannot be opened was not read: nothing is told.
    JobCallback callback;
    EXPECT_EQ(encrypt(job(path("missing"), path("out")), &callback), (Result2{{3, ENOENT}, {}}));
    EXPECT_TRUE(callback.inputsRead.empty());
}

// The job tells the output it left in place, as it stands once the job is done with it, before its finished report:
// a new file, a file renamed over an old one, and an old one written in place (it has a second name) with the contents
// mark the write left. A job that failed, and one that wrote to a device, tell none.
TEST_F(JobDriver, TellsTheOutputItLeft)
{
    const struct
    {
        char const* name;
        // What is at the output before the job: "" (nothing), "file", "file with a second name"; or "device"
        // (/dev/null), or "failing" (a wrong password for a decryption).
        std::string before;
        bool told;
    } cases[] = {
        {"new output", "", true},
        {"replaced output", "file", true},
        {"written in place", "file with a second name", true},
        {"device", "device", false},
        {"failed job", "failing", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string const in = write("plain", randomBytes(5000));
        std::string out = path("cipher");
        fs::remove(out);
        fs::remove(path("second"));
        if (c.before == "file" || c.before == "file with a second name")
            write("cipher", randomBytes(100, 2));
        if (c.before == "file with a second name") {
            ASSERT_EQ(::link(out.c_str(), path("second").c_str()), 0);
        }
        if (c.before == "device")
            out = "/dev/null";
        JobCallback callback;
        Result2 result;
        if (c.before == "failing") {
            ASSERT_EQ(encrypt(job(in, out)), Result2{});
            result = decrypt(job(out, path("plain-again"), "wrong"), &callback);
        } else {
            result = encrypt(job(in, out), &callback);
        }

        EXPECT_EQ(result.isSet(), c.before == "failing");
        if (!c.told) {
            EXPECT_TRUE(callback.outputsWritten.empty());
            continue;
        }
        ASSERT_EQ(callback.outputsWritten.size(), 1u);
        EXPECT_EQ(callback.finishedBeforeOutputWritten, 0);
        struct stat const now = statOf(out);
        EXPECT_TRUE(callback.outputsWritten[0].state == thisapp::SFileState::of(now));
        std::string mark;
        nimbral::io::CUniqueFd const file(::open(out.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(file.valid());
        EXPECT_EQ(thisapp::internal::readMark(file.get(), thisapp::internal::kContentsMark, mark),
            !callback.outputsWritten[0].contentsMark.empty());
        EXPECT_EQ(callback.outputsWritten[0].contentsMark, mark);
        EXPECT_EQ(now.st_nlink, c.before == "file with a second name" ? 2u : 1u);
        // The job's own last steps (its naming, its marks, its close) are not changes of another program's.
        ASSERT_NE(callback.outputsWritten[0].watch, nullptr);
        EXPECT_EQ(callback.outputsWritten[0].watch->change(), thisapp::EFileChange::None);
        EXPECT_EQ(thisapp::outputNow(QString::fromStdString(out), callback.outputsWritten[0]),
            thisapp::EOutputNow::AsWritten);
    }
}

// What another program writes into the output the moment its name appears is not the job's: the output the job tells
// is the one it left before, and it no longer stands so, on any file system, even where the write leaves every time
// and the size as they were. As a new file, renamed over an old one, and written in place.
TEST_F(JobDriver, AWriteRightAfterTheOutputAppearsIsNotTheJobs)
{
    static std::string g_out;
    thisapp::internal::SOutputHooks hooks;
    hooks.afterCommit = [] {
        nimbral::io::CUniqueFd const other(::open(g_out.c_str(), O_WRONLY | O_CLOEXEC));
        ASSERT_TRUE(other.valid());
        ASSERT_EQ(::pwrite(other.get(), "sixteen bytes!!!", 16, 200), 16);
    };
    for (std::string const before : {"", "file", "file with a second name"}) {
        SCOPED_TRACE(before.empty() ? "new output" : before);
        std::string const in = write("plain", randomBytes(5000));
        g_out = path("cipher");
        fs::remove(g_out);
        fs::remove(path("second"));
        if (!before.empty())
            write("cipher", randomBytes(100, 2));
        if (before == "file with a second name") {
            ASSERT_EQ(::link(g_out.c_str(), path("second").c_str()), 0);
        }
        JobCallback callback;

        useHooks(hooks);
        Result2 const result = encrypt(job(in, g_out), &callback);
        useHooks({});

        ASSERT_EQ(result, Result2{});
        ASSERT_EQ(callback.outputsWritten.size(), 1u);
        EXPECT_EQ(thisapp::outputNow(QString::fromStdString(g_out), callback.outputsWritten[0]),
            thisapp::EOutputNow::Changed);
    }
}

// The record of an output renamed over an old one counts what another program did to the new file before its rename,
// even what the rename itself would have caused (here a change of its mode, made through its partial name), and none
// of the job's own steps: root's job that gives the new file to the old one's owner takes its hand-over mark off
// after the rename, which is the job's own change.
TEST_F(JobDriver, TheRecordOfARenamedOutputCountsOnlyAnotherProgramsChanges)
{
    static std::string g_folder;
    thisapp::internal::SOutputHooks hooks;
    hooks.beforeRename = [] {
        for (auto const& entry : fs::directory_iterator(g_folder)) {
            if (entry.path().filename().string().find(".quorvane-partial-") != std::string::npos) {
                EXPECT_EQ(::chmod(entry.path().c_str(), 0604), 0);
            }
        }
    };
    const struct
    {
        char const* name;
        bool changedBeforeTheRename;
        bool anotherUsers;
        thisapp::EFileChange change;
        thisapp::EOutputNow now;
    } cases[] = {
        {"mode changed before the rename", true, false, thisapp::EFileChange::Attributes, thisapp::EOutputNow::Changed},
        {"another user's output, handed over by root", false, true, thisapp::EFileChange::None,
            thisapp::EOutputNow::AsWritten},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case: the ones before it have run.
        if (c.anotherUsers && !qvtest::canSwitchUser()) {
            GTEST_SKIP() << "needs the superuser, to give the output to another user";
        }
        fs::remove_all(path("folder"));
        fs::create_directory(path("folder"));
        g_folder = path("folder");
        std::string const in = write("plain", randomBytes(5000));
        std::string const out = write("folder/cipher", randomBytes(100, 2));
        if (c.anotherUsers) {
            ASSERT_EQ(::chown(out.c_str(), qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid), 0);
        }
        struct stat const before = statOf(out);
        JobCallback callback;

        useHooks(c.changedBeforeTheRename ? hooks : thisapp::internal::SOutputHooks{});
        Result2 const result = encrypt(job(in, out), &callback);
        useHooks({});

        ASSERT_EQ(result, Result2{});
        struct stat const after = statOf(out);
        EXPECT_NE(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        ASSERT_EQ(callback.outputsWritten.size(), 1u);
        ASSERT_NE(callback.outputsWritten[0].watch, nullptr);
        EXPECT_EQ(callback.outputsWritten[0].watch->change(), c.change);
        EXPECT_EQ(thisapp::outputNow(QString::fromStdString(out), callback.outputsWritten[0]), c.now);
    }
}

// The output's refusal is logged as the input's is, with its codes alone: here a folder put at the output's name
// once the job has its folder, after the check found nothing there.
TEST_F(JobDriver, AnOutputThatCannotBeOpenedIsLoggedWithItsCodes)
{
    static std::string g_out;
    g_out = path("out");
    thisapp::internal::SOutputHooks hooks;
    hooks.atFolderOpened = [] { ::mkdir(g_out.c_str(), 0700); };
    useHooks(hooks);
    Result2 const refused = encrypt(job(write("in", randomBytes(10)), g_out));
    useHooks({});
    EXPECT_EQ(refused.secondary, (Result{3, EISDIR}));
    EXPECT_TRUE(logged("2 startEncrypt: Failed to open output file. Error: "
        + nimbral::gen::toString(refused.primary, refused.secondary)));
}

// Permissions do not stop the superuser from reading, so as root the job runs as an ordinary user.
TEST_F(JobDriver, AnInputWithoutReadPermissionIsNotOpened)
{
    std::string const in = write("locked", randomBytes(10));
    ::chmod(in.c_str(), 0);
    std::string const answer = asOrdinaryUser([&] {
        std::string const result = codes(encrypt(job(in, path("out"))));
        return fs::exists(path("out")) ? result + " (an output was made)" : result;
    });
    EXPECT_EQ(answer, codes({{3, EACCES}, {}}));
}

// An input that says it is empty but has contents (/proc/cpuinfo) is refused before anything is made, rather than
// "encrypted" to an empty file; a really empty input still gives an empty output, as always.
TEST_F(JobDriver, AnInputIsEncryptedOnlyWhenItsSizeIsKnown)
{
    struct SInput
    {
        char const* name;
        std::string path;
        Result2 expected;
    };
    for (SInput const& input :
        {SInput{"/proc", "/proc/cpuinfo", fail(222)}, SInput{"an empty file", write("empty", {}), Result2{}}}) {
        SCOPED_TRACE(input.name);
        fs::remove(path("out"));
        JobCallback callback;

        EXPECT_EQ(thisapp::checkJobFiles(job(input.path, path("out"))), input.expected);
        EXPECT_EQ(encrypt(job(input.path, path("out")), &callback), input.expected);

        EXPECT_EQ(callback.finished, input.expected.isSet() ? 0 : 1);
        EXPECT_EQ(fs::exists(path("out")), !input.expected.isSet());
        if (!input.expected.isSet()) {
            EXPECT_TRUE(read(path("out")).empty());
        }
    }
    EXPECT_TRUE(logged("2 startEncrypt: Failed to open input file. Error: 5/222"));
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
    // The engine's own refusals are the caller's to log.
    EXPECT_TRUE(m_log.lines.empty());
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
    EXPECT_TRUE(m_log.lines.empty());
}

// Side files beside an output: what a job names to its user, and what it removes.
class SideFiles : public JobDriver
{
protected:
    static std::string namesOf(thisapp::SSideFiles const& found)
    {
        std::string text = found.outputExisted ? "old:" : "kept:";
        for (thisapp::SSideFile const& backup : found.backups)
            text += " " + fs::path(backup.path).filename().string();
        for (thisapp::SSideFile const& partial : found.partials)
            text += " partial " + fs::path(partial.path).filename().string();
        return text;
    }

    // "<check's result> <what it named> | <job's result> <what the job named>", the job's report checked to come
    // before its end.
    static std::string told(SEncryptData const& data)
    {
        thisapp::SSideFiles before;
        Result2 const checked = thisapp::checkJobFiles(data, &before);
        JobCallback callback;
        Result2 const done = encrypt(data, &callback);
        std::string text = codes(checked) + " " + namesOf(before) + " | " + codes(done);
        for (thisapp::SSideFiles const& found : callback.sideFiles)
            text += " " + namesOf(found) + (callback.finishedBeforeSideFiles == 0 ? "" : " (after the end)");
        return text;
    }

    // A file with a write lock on its own open file description, as a living job holds its side files; -1 when
    // the lock could not be taken.
    static int holdAsAJob(std::string const& file)
    {
        int const fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock
        {
        };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    // The names in folder that begin with "out.", sorted.
    std::vector<std::string> sideNamesIn(std::string const& folder) const
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(path(folder))) {
            std::string const name = entry.path().filename().string();
            if (name.rfind("out.", 0) == 0)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Plants, beside an existing output in folder, one real backup copy and what only looks like one: a link to a
    // file the user may not read, a file with a second link, and one a living job holds. What is named?
    std::string plantedBackups(std::string const& folder) const
    {
        fs::create_directory(path(folder));
        std::string const in = write(folder + "/plain", randomBytes(1000));
        std::string const out = write(folder + "/out", {1, 2, 3});
        std::string const backup = path(folder + "/out.quorvane-backup-");
        write(folder + "/out.quorvane-backup-Genuine1", {4});
        fs::create_symlink("/etc/shadow", backup + "LinkToSh");
        write(folder + "/out.quorvane-backup-TwoLinks", {5});
        fs::create_hard_link(backup + "TwoLinks", path(folder + "/elsewhere"));
        write(folder + "/out.quorvane-backup-HeldByJb", {6});
        int const held = holdAsAJob(backup + "HeldByJb");
        if (held < 0)
            return "the test could not hold its file";
        std::string const text = told(job(in, out));
        ::close(held);
        return text;
    }

    // Plants partial outputs beside an output in folder: one no job holds, one a living job holds, one that may only
    // be read (looking needs no more), one that may not be opened at all (so nobody can tell whether a job holds it,
    // but the superuser). What is named, and what is left?
    std::string plantedPartials(std::string const& folder) const
    {
        fs::create_directory(path(folder));
        std::string const in = write(folder + "/plain", randomBytes(1000));
        std::string const out = write(folder + "/out", {1, 2, 3});
        std::string const partial = path(folder + "/out.quorvane-partial-");
        write(folder + "/out.quorvane-partial-Abandon1", randomBytes(1000, 2));
        write(folder + "/out.quorvane-partial-HeldByJb", {6});
        write(folder + "/out.quorvane-partial-ReadOnly", {7});
        ::chmod((partial + "ReadOnly").c_str(), 0400);
        write(folder + "/out.quorvane-partial-NoAccess", {8});
        ::chmod((partial + "NoAccess").c_str(), 0);
        int const held = holdAsAJob(partial + "HeldByJb");
        if (held < 0)
            return "the test could not hold its file";
        std::string text = told(job(in, out)) + " | left:";
        ::close(held);
        for (std::string const& name : sideNamesIn(folder))
            text += " " + name;
        return text;
    }

    // Plants what a rename killed between its link and its unlink leaves where the file system cannot rename without
    // replacing: a partial name that is a second link of the output, and one that is a second link of a backup copy.
    // What is named, what is left, and does the output keep a single link (so it is replaced, not written in place)?
    std::string linkLeftovers(std::string const& folder) const
    {
        fs::create_directory(path(folder));
        std::string const in = write(folder + "/plain", randomBytes(1000));
        std::string const out = write(folder + "/out", {1, 2, 3});
        std::string const backup = write(folder + "/out.quorvane-backup-Kept0001", {4});
        fs::create_hard_link(out, path(folder + "/out.quorvane-partial-OfOutput"));
        fs::create_hard_link(backup, path(folder + "/out.quorvane-partial-OfBackup"));
        std::string text = told(job(in, out)) + " | left:";
        for (std::string const& name : sideNamesIn(folder))
            text += " " + name;
        struct stat info
        {
        };
        text += " | links: " + std::to_string(::stat(out.c_str(), &info) == 0 ? info.st_nlink : 0);
        return text + (read(backup) == Bytes{4} ? "" : " | the backup changed");
    }
};

// Only a backup copy that a job of ours made for the output is offered: never a planted link (to /etc/shadow, say),
// a file with other links, or the copy a living job is still working with. The same for the superuser and anyone.
TEST_F(SideFiles, OnlyARealBackupCopyIsNamed)
{
    std::string const expected = "0/0 old: out.quorvane-backup-Genuine1 | 0/0 old: out.quorvane-backup-Genuine1";
    EXPECT_EQ(plantedBackups("me"), expected);
    EXPECT_EQ(asOrdinaryUser([this] { return plantedBackups("ordinary"); }), expected);
}

// Partial outputs that killed jobs left are removed by the next job on that output, unless a living job holds
// one; one that nobody can tell about is named instead, before the job and after it. Until that job, every look names
// the ones nobody holds: where the file system has no unnamed files, they hold what a killed job had written.
TEST_F(SideFiles, TheNextJobRemovesPartialOutputsNobodyHolds)
{
    std::string const asSuperuser
        = "0/0 old: partial out.quorvane-partial-Abandon1 partial out.quorvane-partial-NoAccess "
          "partial out.quorvane-partial-ReadOnly | 0/0 | left: out.quorvane-partial-HeldByJb";
    std::string const asOrdinary
        = "0/0 old: partial out.quorvane-partial-Abandon1 partial out.quorvane-partial-NoAccess partial "
          "out.quorvane-partial-ReadOnly | 0/0 old: partial out.quorvane-partial-NoAccess | left: "
          "out.quorvane-partial-HeldByJb out.quorvane-partial-NoAccess";
    EXPECT_EQ(plantedPartials("me"), ::geteuid() == 0 ? asSuperuser : asOrdinary);
    EXPECT_EQ(asOrdinaryUser([this] { return plantedPartials("ordinary"); }), asOrdinary);
}

// Another user's file under a side name of the output is theirs: never named, never removed, whoever runs the job.
TEST_F(SideFiles, AnotherUsersFileUnderASideNameIsLeftAlone)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser, to make another user's files";
    for (uid_t const runner : {uid_t(0), qvtest::kUnprivilegedUid}) {
        std::string const folder = "by" + std::to_string(runner);
        fs::create_directory(path(folder));
        std::string const in = write(folder + "/plain", randomBytes(1000));
        std::string const out = write(folder + "/out", {1, 2, 3});
        write(folder + "/out.quorvane-backup-Genuine1", {4});
        giveTo(m_dir, runner, runner == 0 ? 0 : qvtest::kUnprivilegedGid);
        for (char const* name : {"/out.quorvane-backup-OtherUsr", "/out.quorvane-partial-OtherUsr"}) {
            write(folder + name, {5});
            ASSERT_EQ(::chown(path(folder + name).c_str(), qvtest::kOtherUid, qvtest::kOtherGid), 0);
        }
        auto const run = [&] {
            return told(job(in, out)) + " |"
                + (fs::exists(path(folder + "/out.quorvane-partial-OtherUsr")) ? "" : " gone");
        };
        std::string const answer
            = runner == 0 ? run() : qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, run).text;
        EXPECT_EQ(answer, "0/0 old: out.quorvane-backup-Genuine1 | 0/0 old: out.quorvane-backup-Genuine1 |")
            << "as uid " << runner;
    }
}

// In a team folder (set-group-id, the group may write) the output's owner is another member of the group: what they
// put under its side names is theirs, never offered to whoever runs the job (nor removed), the superuser included.
TEST_F(SideFiles, WhatTheOutputsOwnerPutsBesideItIsNotNamed)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser, to make another user's files";
    for (uid_t const runner : {uid_t(0), qvtest::kUnprivilegedUid}) {
        std::string const folder = "team" + std::to_string(runner);
        fs::create_directory(path(folder));
        std::string const in = write(folder + "/plain", randomBytes(1000));
        giveTo(m_dir, runner, qvtest::kUnprivilegedGid);
        std::string const out = write(folder + "/out", {1, 2, 3});
        write(folder + "/out.quorvane-backup-AAAAAAAA", {4});
        write(folder + "/out.quorvane-partial-EEEEEEEE", {5});
        for (char const* name : {"", "/out", "/out.quorvane-backup-AAAAAAAA", "/out.quorvane-partial-EEEEEEEE"})
            ASSERT_EQ(::chown(path(folder + name).c_str(), qvtest::kOtherUid, qvtest::kUnprivilegedGid), 0);
        ASSERT_EQ(::chmod(path(folder).c_str(), 02775), 0);
        for (char const* name : {"/out", "/out.quorvane-backup-AAAAAAAA", "/out.quorvane-partial-EEEEEEEE"})
            ASSERT_EQ(::chmod(path(folder + name).c_str(), 0664), 0);
        auto const run = [&] {
            std::string text = told(job(in, out)) + " | left:";
            for (std::string const& name : sideNamesIn(folder))
                text += " " + name;
            return text;
        };
        std::string const answer
            = runner == 0 ? run() : qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, run).text;
        EXPECT_EQ(answer, "0/0 old: | 0/0 | left: out.quorvane-backup-AAAAAAAA out.quorvane-partial-EEEEEEEE")
            << "as uid " << runner;
    }
}

// A partial name that a killed rename left as a second link is removed by the next job, before it decides how to
// write: the output is replaced as a file with one link is, and the backup copy is named. Only the extra name goes;
// the output and the backup copy keep theirs.
TEST_F(SideFiles, TheNextJobRemovesAPartialNameLeftAsASecondLink)
{
    std::string const expected = "0/0 old: out.quorvane-backup-Kept0001 | 0/0 old: out.quorvane-backup-Kept0001 | "
                                 "left: out.quorvane-backup-Kept0001 | links: 1";
    EXPECT_EQ(linkLeftovers("me"), expected);
    EXPECT_EQ(asOrdinaryUser([this] { return linkLeftovers("ordinary"); }), expected);
}

// Looking at what is beside an output (the check before a job, the window's look) opens each side file for reading
// only: sync and backup tools that watch the folder see no write, and nothing there is locked.
TEST_F(SideFiles, LookingOpensNothingForWriting)
{
    fs::create_directory(path("look"));
    std::string const in = write("look/plain", randomBytes(1000));
    std::string const out = write("look/out", {1, 2, 3});
    std::string const backup = write("look/out.quorvane-backup-Genuine1", {4});
    std::string const partial = write("look/out.quorvane-partial-Abandon1", {5});
    int const watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    int const backupWatch = ::inotify_add_watch(watch, backup.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    int const partialWatch = ::inotify_add_watch(watch, partial.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);

    thisapp::SSideFiles checked;
    ASSERT_EQ(thisapp::checkJobFiles(job(in, out), &checked), Result2{});
    EXPECT_EQ(checked.backups.size(), 1u);
    EXPECT_EQ(sideFilesBeside(out).backups.size(), 1u);

    std::set<std::string> seen;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            auto const* event = reinterpret_cast<inotify_event const*>(at);
            seen.insert(std::string(event->wd == backupWatch ? "backup"
                                : event->wd == partialWatch  ? "partial"
                                                             : "?")
                + ((event->mask & IN_CLOSE_WRITE) != 0 ? " written" : " read"));
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(seen, (std::set<std::string>{"backup read", "partial read"}));
}

// A side file that is there but cannot be opened for any reason other than a refusal tells nothing about itself (an
// input/output error of a file system): it is not named. Here a file lease makes the open fail at once.
TEST_F(SideFiles, AnEntryThatCannotBeOpenedForAnotherReasonIsNotNamed)
{
    fs::create_directory(path("lease"));
    std::string const out = write("lease/out", {1, 2, 3});
    std::string const backup = write("lease/out.quorvane-backup-Leased01", {4});
    int const leased = ::open(backup.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(leased, 0);
    // The lease's break is told by a signal that does nothing here.
    ASSERT_EQ(::fcntl(leased, F_SETSIG, SIGURG), 0);
    ASSERT_EQ(::fcntl(leased, F_SETLEASE, F_WRLCK), 0) << std::strerror(errno);
    EXPECT_EQ(::open(backup.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);

    EXPECT_TRUE(sideFilesBeside(out).empty());
    ::close(leased);
}

} // namespace
