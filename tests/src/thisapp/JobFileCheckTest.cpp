// What the job driver refuses before it is given a secret: the same answer from checkJobFiles and from a job.

#include "ForkedChild.h"
#include "JobDriverFixture.h"
#include "PrivateMount.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace jobtest;

class JobFileCheck : public JobDriver
{
public:
    std::string at(std::string const& name) const { return path(name); }
    std::vector<std::string> listingNow() const { return listing(); }
    static Result2 encryptNow(SEncryptData const& data) { return encrypt(data); }
    static Result2 decryptNow(SEncryptData const& data) { return decrypt(data); }
    std::string file(std::string const& name, std::size_t size = 10) { return write(name, randomBytes(size)); }
    std::string folder(std::string const& name, mode_t mode = 0755)
    {
        EXPECT_EQ(::mkdir(path(name).c_str(), mode), 0);
        return path(name);
    }
    std::string link(std::string const& target, std::string const& name)
    {
        EXPECT_EQ(::symlink(target.c_str(), path(name).c_str()), 0);
        return path(name);
    }
};

struct SFileCase
{
    char const* name;
    // Makes the files of the case in the test's folder; gives the input and the output path.
    std::function<std::pair<std::string, std::string>(JobFileCheck&)> make;
    bool rewrite;
    Result2 expected;
    // Decided by permissions, which do not stop the superuser: run as an ordinary user.
    bool permissionBound;
};

Result2 errnoFailure(int err)
{
    return {{3, err}, {}};
}

// The system's refusal of the output, marked as the output's.
Result2 outputFailure(int err)
{
    return fail(216, {3, err});
}

std::pair<std::string, std::string> paths(std::string in, std::string out)
{
    return {std::move(in), std::move(out)};
}

SFileCase const kCases[] = {
    {"no input path", [](JobFileCheck& t) { return paths("", t.at("out")); }, false, fail(200), false},
    {"no output path", [](JobFileCheck& t) { return paths(t.file("in"), ""); }, false, fail(202), false},
    {"input missing", [](JobFileCheck& t) { return paths(t.at("missing"), t.at("out")); }, false, errnoFailure(ENOENT),
        false},
    {"input a folder", [](JobFileCheck& t) { return paths(t.folder("in"), t.at("out")); }, true, fail(207), false},
    {"input a FIFO",
        [](JobFileCheck& t) {
            EXPECT_EQ(::mkfifo(t.at("in").c_str(), 0600), 0);
            return paths(t.at("in"), t.at("out"));
        },
        true, fail(207), false},
    {"input a device", [](JobFileCheck& t) { return paths("/dev/zero", t.at("out")); }, true, fail(207), false},
    {"input without read permission",
        [](JobFileCheck& t) {
            std::string const in = t.file("in");
            ::chmod(in.c_str(), 0200);
            return paths(in, t.at("out"));
        },
        true, errnoFailure(EACCES), true},
    {"output the input", [](JobFileCheck& t) { return paths(t.file("in"), t.at("in")); }, true, fail(206), false},
    {"output a hard link to the input",
        [](JobFileCheck& t) {
            std::string const in = t.file("in");
            EXPECT_EQ(::link(in.c_str(), t.at("out").c_str()), 0);
            return paths(in, t.at("out"));
        },
        true, fail(206), false},
    {"output a link to the input",
        [](JobFileCheck& t) {
            std::string const in = t.file("in");
            return paths(in, t.link(in, "out"));
        },
        true, fail(206), false},
    {"output exists", [](JobFileCheck& t) { return paths(t.file("in"), t.file("out")); }, false, fail(208), false},
    {"output a folder", [](JobFileCheck& t) { return paths(t.file("in"), t.folder("out")); }, false, fail(208), false},
    {"output a dangling link", [](JobFileCheck& t) { return paths(t.file("in"), t.link(t.at("nowhere"), "out")); },
        false, fail(208), false},
    {"output a link loop", [](JobFileCheck& t) { return paths(t.file("in"), t.link(t.at("out"), "out")); }, false,
        fail(208), false},
    {"output a link loop, rewrite on", [](JobFileCheck& t) { return paths(t.file("in"), t.link(t.at("out"), "out")); },
        true, outputFailure(ELOOP), false},
    {"output a folder, rewrite on", [](JobFileCheck& t) { return paths(t.file("in"), t.folder("out")); }, true,
        outputFailure(EISDIR), false},
    {"output read-only, rewrite on",
        [](JobFileCheck& t) {
            std::string const out = t.file("out");
            ::chmod(out.c_str(), 0444);
            return paths(t.file("in"), out);
        },
        true, outputFailure(EACCES), true},
    {"output a link to a read-only file, rewrite on",
        [](JobFileCheck& t) {
            std::string const target = t.file("target");
            ::chmod(target.c_str(), 0444);
            return paths(t.file("in"), t.link(target, "out"));
        },
        true, outputFailure(EACCES), true},
    {"output folder below a file", [](JobFileCheck& t) { return paths(t.file("in"), t.file("f") + "/sub/out"); }, true,
        outputFailure(ENOTDIR), false},
    {"output folder cannot be made",
        [](JobFileCheck& t) { return paths(t.file("in"), t.folder("locked", 0555) + "/sub/out"); }, true,
        outputFailure(EACCES), true},
    {"output in a folder without write permission",
        [](JobFileCheck& t) { return paths(t.file("in"), t.folder("locked", 0555) + "/out"); }, true,
        outputFailure(EACCES), true},
    {"a writable output in a folder without write permission, rewrite on",
        [](JobFileCheck& t) {
            t.folder("locked");
            std::string const out = t.file("locked/out");
            ::chmod(out.c_str(), 0666);
            ::chmod(t.at("locked").c_str(), 0555);
            return paths(t.file("in"), out);
        },
        true, outputFailure(EACCES), true},
    {"a dangling link into a folder without write permission, rewrite on",
        [](JobFileCheck& t) { return paths(t.file("in"), t.link(t.folder("locked", 0555) + "/out", "out")); }, true,
        outputFailure(EACCES), true},
    {"a dangling link into a missing folder that cannot be made, rewrite on",
        [](JobFileCheck& t) { return paths(t.file("in"), t.link(t.folder("locked", 0555) + "/sub/out", "out")); }, true,
        outputFailure(EACCES), true},
    {"a dangling link into a folder below a file, rewrite on",
        [](JobFileCheck& t) { return paths(t.file("in"), t.link(t.file("f") + "/sub/out", "out")); }, true,
        outputFailure(ENOTDIR), false},
    {"output path ending in a slash", [](JobFileCheck& t) { return paths(t.file("in"), t.folder("dir") + "/"); }, true,
        fail(217), false},
    {"output path ending in a slash below a missing folder",
        [](JobFileCheck& t) { return paths(t.file("in"), t.at("new/dir/")); }, true, fail(217), false},
    {"output a link whose text ends in a slash",
        [](JobFileCheck& t) {
            t.folder("dir");
            return paths(t.file("in"), t.link("dir/", "out"));
        },
        true, fail(217), false},
    // It keeps its inode for the other link, so it is written in place, which reads it first.
    {"a write-only output with a second hard link, rewrite on",
        [](JobFileCheck& t) {
            std::string const out = t.file("out");
            EXPECT_EQ(::link(out.c_str(), t.at("other").c_str()), 0);
            ::chmod(out.c_str(), 0200);
            return paths(t.file("in"), out);
        },
        true, fail(213, {3, EACCES}), true},
    // sysfs takes no new file from anyone, though its folders let the superuser write.
    {"output in a folder of a file system that takes no files",
        [](JobFileCheck& t) { return paths(t.file("in"), "/sys/quorvane-out"); }, true, outputFailure(EACCES), false},
    {"a folder on the way that is a link leading nowhere",
        [](JobFileCheck& t) { return paths(t.file("in"), t.link(t.at("nowhere"), "gone") + "/out"); }, true,
        outputFailure(ENOTDIR), false},
    {"a folder on the way that is a link leading nowhere, its text ending in a slash",
        [](JobFileCheck& t) { return paths(t.file("in"), t.link("nowhere/", "gone") + "/out"); }, true,
        outputFailure(ENOTDIR), false},
};

// What the check and both jobs answer, and whether the test's folder changed meanwhile.
std::string outcome(JobFileCheck& t, SEncryptData const& data)
{
    std::vector<std::string> const before = t.listingNow();
    std::string const answers
        = codes(thisapp::checkJobFiles(data)) + " " + codes(t.encryptNow(data)) + " " + codes(t.decryptNow(data));
    return t.listingNow() == before ? answers : answers + " (the folder changed)";
}

TEST_F(JobFileCheck, RefusesBeforeTheSecretWithTheCodesOfTheJob)
{
    for (SFileCase const& c : kCases) {
        SCOPED_TRACE(c.name);
        auto const [in, out] = c.make(*this);
        SEncryptData data = job(in, out);
        data.rewriteOutput = c.rewrite;
        auto const answer = [&] { return outcome(*this, data); };

        std::string const expected = codes(c.expected) + " " + codes(c.expected) + " " + codes(c.expected);
        EXPECT_EQ(c.permissionBound ? asOrdinaryUser(answer) : answer(), expected);

        ::chmod(path("locked").c_str(), 0755);
        for (auto const& entry : fs::directory_iterator(m_dir))
            fs::remove_all(entry.path());
    }
}

TEST_F(JobFileCheck, PassesWhatAJobMayWrite)
{
    std::string const in = file("in");
    SEncryptData data = job(in, path("a/b/out"));
    data.rewriteOutput = false;
    EXPECT_EQ(thisapp::checkJobFiles(data), Result2{});
    data.outputPath = link(path("nowhere"), "dangling");
    data.rewriteOutput = true;
    EXPECT_EQ(thisapp::checkJobFiles(data), Result2{});
    data.outputPath = link(path("c/d/end"), "dangling into a missing folder");
    EXPECT_EQ(thisapp::checkJobFiles(data), Result2{});
    data.outputPath = "/dev/null";
    EXPECT_EQ(thisapp::checkJobFiles(data), Result2{});

    // The check makes nothing: a job refused later, or a cancelled password dialog, leaves no folder behind.
    EXPECT_FALSE(fs::exists(path("a")));
    EXPECT_FALSE(fs::exists(path("c")));
}

// The folders an output needs are made when its job starts; for a link, those of the file it ends at.
TEST_F(JobFileCheck, AStartedJobMakesTheOutputsFolders)
{
    std::string const in = file("in");
    EXPECT_EQ(encrypt(job(in, path("a/b/out"))), Result2{});
    EXPECT_TRUE(fs::is_regular_file(path("a/b/out")));

    std::string const dangling = link(path("c/d/end"), "dangling");
    EXPECT_EQ(encrypt(job(in, dangling)), Result2{});
    EXPECT_TRUE(fs::is_regular_file(path("c/d/end")));
    EXPECT_TRUE(fs::is_symlink(dangling));
}

// A job refused before it starts makes no folder, and one that fails removes those it made.
TEST_F(JobFileCheck, AJobThatDoesNotFinishLeavesNoFolderBehind)
{
    std::string const in = file("in");
    SEncryptData shortKey = keyJob(in, path("a/b/out"));
    shortKey.key.resize(10);
    EXPECT_EQ(encrypt(shortKey), fail(4040));
    EXPECT_EQ(decrypt(job(in, path("a/b/out"))), fail(4004));
    EXPECT_EQ(decrypt(job(in, link(path("c/d/end"), "dangling"))), fail(4004));
    EXPECT_EQ(listing(), (std::vector<std::string>{"dangling", "in"}));

    // A folder that was there before the job stays.
    folder("kept");
    EXPECT_EQ(decrypt(job(in, path("kept/sub/out"))), fail(4004));
    EXPECT_TRUE(fs::is_directory(path("kept")));
    EXPECT_FALSE(fs::exists(path("kept/sub")));
}

// Another user's file, FIFO or link in a sticky folder that everyone may write (/tmp) is refused, however this
// machine's protected_regular, protected_fifos and protected_symlinks switches are set: the job follows links
// itself, and replacing a file there would hand the output to that user.
TEST_F(JobFileCheck, AnotherUsersEntryInASharedStickyFolderIsRefused)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser, to make files of two other users";
    uid_t const me = qvtest::kUnprivilegedUid;
    uid_t const other = qvtest::kOtherUid;
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
    std::string const shared = folder("shared", 0777);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    folder("home");
    std::string const in = file("home/in");
    std::string const mine = file("home/mine");
    giveTo(path("home"), me, qvtest::kUnprivilegedGid);
    auto const make = [&](std::string const& name, uid_t owner, std::function<void(std::string const&)> const& create) {
        create(path(name));
        EXPECT_EQ(::lchown(path(name).c_str(), owner, owner), 0) << name;
        return path(name);
    };
    auto const regular = [this](std::string const& at) {
        write(at.substr(m_dir.size() + 1), randomBytes(10));
        ::chmod(at.c_str(), 0666);
    };
    auto const fifo = [](std::string const& at) { EXPECT_EQ(::mkfifo(at.c_str(), 0666), 0); };
    auto const linkTo = [](std::string const& target) {
        return [target](std::string const& at) { EXPECT_EQ(::symlink(target.c_str(), at.c_str()), 0); };
    };
    struct SEntry
    {
        std::string output;
        Result2 expected;
    };
    SEntry const entries[] = {
        {make("shared/theirs", other, regular), outputFailure(EACCES)},
        {make("shared/theirs.fifo", other, fifo), outputFailure(EACCES)},
        {make("shared/theirs.link", other, linkTo(path("home/new"))), outputFailure(EACCES)},
        // Planted by another user, naming this user's own file.
        {make("shared/planted", other, linkTo(mine)), outputFailure(EACCES)},
        // This user's links that lead to another user's entry there.
        {make("shared/mine.link", me, linkTo(path("shared/theirs"))), outputFailure(EACCES)},
        {make("home/chain", me, linkTo(path("shared/planted"))), outputFailure(EACCES)},
        // This user's own file there, and one of the folder's owner, are as the system lets them be written.
        {make("shared/mine", me, regular), Result2{}},
        {make("shared/folder owners", 0, regular), Result2{}},
        {make("home/to mine", me, linkTo(path("shared/mine"))), Result2{}},
    };
    std::string expected;
    for (SEntry const& entry : entries)
        expected += entry.output + ": " + codes(entry.expected) + " " + codes(entry.expected) + "\n";
    Bytes const theirs = read(path("shared/theirs"));
    Bytes const own = read(mine);

    std::string const answer = qvtest::runAsUser(me, qvtest::kUnprivilegedGid, [&] {
        std::string text;
        for (SEntry const& entry : entries) {
            SEncryptData const data = job(in, entry.output);
            // A job is run only where the check refuses: what a replaced file becomes is the output's part.
            Result2 const checked = thisapp::checkJobFiles(data);
            text
                += entry.output + ": " + codes(checked) + " " + codes(checked.isSet() ? encrypt(data) : checked) + "\n";
        }
        return text;
    }).text;
    EXPECT_EQ(answer, expected);
    EXPECT_EQ(read(path("shared/theirs")), theirs);
    EXPECT_EQ(read(mine), own);
    EXPECT_FALSE(fs::exists(path("home/new")));

    // The superuser is held to the same rule.
    EXPECT_EQ(thisapp::checkJobFiles(job(in, path("shared/theirs"))), outputFailure(EACCES));
}

// The system refuses to rewrite or replace an append-only or immutable file, even for the superuser, so the job
// is refused before it starts rather than after it has run.
TEST_F(JobFileCheck, AppendOnlyAndImmutableOutputsAreRefused)
{
    static constexpr char kNoFlags[] = "this system's tmpfs keeps no append-only or immutable flag: ";
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser, to mark files append-only or immutable";
    std::string const in = file("in");
    // A private tmpfs takes these flags where the disk's file system may not, and goes with its child.
    std::string const flagged = folder("flagged");
    std::string const answer = inPrivateTmpfs(flagged, 0, nullptr, [&]() -> std::string {
        std::string text;
        for (int flag : {FS_APPEND_FL, FS_IMMUTABLE_FL}) {
            std::string const out = flagged + "/out" + std::to_string(flag);
            write(out.substr(m_dir.size() + 1), randomBytes(10));
            int const fd = ::open(out.c_str(), O_RDONLY);
            int flags = 0;
            if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
                return kNoFlags + std::string(std::strerror(errno));
            flags |= flag;
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
                return kNoFlags + std::string(std::strerror(errno));
            ::close(fd);
            Bytes const before = read(out);
            std::string const viaLink = link(out, "link" + std::to_string(flag));
            for (std::string const& output : {out, viaLink}) {
                text += codes(thisapp::checkJobFiles(job(in, output))) + " " + codes(encrypt(job(in, output)));
                text += read(out) == before ? ";" : " (changed);";
            }
        }
        return text;
    });
    ASSERT_FALSE(answer.empty()) << "no private tmpfs here";
    // A tmpfs keeps these flags since Linux 6.0; an older one cannot show the case.
    if (answer.rfind(kNoFlags, 0) == 0)
        GTEST_SKIP() << answer;
    std::string const refused = codes(outputFailure(EPERM)) + " " + codes(outputFailure(EPERM)) + ";";
    EXPECT_EQ(answer, refused + refused + refused + refused);
}

TEST_F(JobFileCheck, RefusalsAreLoggedUnderTheJobsName)
{
    std::string const in = file("in");
    EXPECT_EQ(encrypt(job(in, folder("out"))), outputFailure(EISDIR));
    EXPECT_TRUE(logged(std::string("2 startEncrypt: Output file may not be written. Error: ") + std::strerror(EISDIR)
        + " (5/216,3/21)"));
    EXPECT_EQ(decrypt(job(path("dir"), path("o"))), errnoFailure(ENOENT));
    EXPECT_TRUE(
        logged(std::string("2 startDecrypt: Failed to open input file. Error: ") + std::strerror(ENOENT) + " (3/2)"));
    m_log.lines.clear();
    EXPECT_EQ(thisapp::checkJobFiles(job(in, in)), fail(206));
    EXPECT_TRUE(m_log.lines.empty());
}

// The real cause of a folder that cannot be made, not "no such file" from opening the output afterwards.
TEST_F(JobFileCheck, AnOutputOnAReadOnlyFileSystemIsRefusedWithItsCause)
{
    std::string const in = file("in");
    std::string const ro = folder("ro");
    std::string const answer = inPrivateTmpfs(ro, MS_RDONLY, nullptr, [&] {
        std::string codes;
        for (std::string const& out : {ro + "/sub/out", ro + "/out"}) {
            Result2 const r = thisapp::checkJobFiles(job(in, out));
            codes += nimbral::gen::toString(r.primary, r.secondary) + ";";
        }
        return codes;
    });
    if (answer.empty())
        GTEST_SKIP() << "no mount namespace with a read-only file system here";
    EXPECT_EQ(answer, "5/216,3/30;5/216,3/30;");
}

} // namespace
