// What the job driver refuses before it is given a secret: the same answer from checkJobFiles and from a job.

#include "DrawnSideName.h"
#include "ForkedChild.h"
#include "JobDriverFixture.h"
#include "PrivateMount.h"

#include "io/FolderListing.h"
#include "thisapp/SideFileName.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using namespace jobtest;

class JobFileCheck : public JobDriver
{
public:
    std::string at(std::string const& name) const { return path(name); }
    std::vector<std::string> listingNow() const { return listing(); }
    static Result2 encryptNow(SEncryptData const& data) { return encrypt(data); }
    static SEncryptData jobNow(std::string const& in, std::string const& out) { return job(in, out); }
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
    // A sticky folder everyone may write, as /tmp, in a test folder every user may reach.
    std::string sharedStickyFolder()
    {
        EXPECT_EQ(::chmod(m_dir.c_str(), 0755), 0);
        std::string const shared = folder("shared", 0777);
        EXPECT_EQ(::chmod(shared.c_str(), 01777), 0);
        return shared;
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

// The shared-folder rule's refusal: the path passes through another user's entry in a shared sticky folder.
Result2 othersEntry()
{
    return fail(219, {3, EACCES});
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
    {"input that says it is empty but is not", [](JobFileCheck& t) { return paths("/proc/cpuinfo", t.at("out")); },
        true, fail(222), false},
    {"input without read permission",
        [](JobFileCheck& t) {
            std::string const in = t.file("in");
            ::chmod(in.c_str(), 0200);
            return paths(in, t.at("out"));
        },
        true, errnoFailure(EACCES), true},
    {"output the input", [](JobFileCheck& t) { return paths(t.file("in"), t.at("in")); }, true, fail(206), false},
    // The same path is refused before the input is opened: what the input is does not matter.
    {"output the input, which is missing", [](JobFileCheck& t) { return paths(t.at("in"), t.at("in")); }, true,
        fail(206), false},
    {"output the input, which is a folder", [](JobFileCheck& t) { return paths(t.folder("in"), t.at("in")); }, true,
        fail(206), false},
    {"output the input, which may not be read",
        [](JobFileCheck& t) {
            std::string const in = t.file("in");
            ::chmod(in.c_str(), 0200);
            return paths(in, in);
        },
        true, fail(206), true},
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
    // Missing folders are made only for the names typed, never for a link's text, at whatever depth it is missing.
    {"a dangling link into a missing folder, rewrite on",
        [](JobFileCheck& t) { return paths(t.file("in"), t.link(t.folder("locked", 0555) + "/sub/out", "out")); }, true,
        outputFailure(ENOTDIR), false},
    {"a dangling link into a missing nested folder, rewrite on",
        [](JobFileCheck& t) { return paths(t.file("in"), t.link("A/B/out", "out")); }, true, outputFailure(ENOTDIR),
        false},
    {"a folder on the way that is a link to a missing nested folder",
        [](JobFileCheck& t) { return paths(t.file("in"), t.link("A/B", "L") + "/out"); }, true, outputFailure(ENOTDIR),
        false},
    {"a folder on the way that is a link to a missing folder in an existing one",
        [](JobFileCheck& t) {
            t.folder("A");
            return paths(t.file("in"), t.link(t.at("A/B"), "L") + "/sub/out");
        },
        true, outputFailure(ENOTDIR), false},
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

// An output path and the answer expected for it.
struct SOutputRow
{
    std::string output;
    Result2 expected;
};

// The lines a case of output rows expects, one per row: its path, then its answer twice (the check's and the job's).
template <std::size_t N>
std::string answeredTwice(SOutputRow const (&rows)[N])
{
    std::string text;
    for (SOutputRow const& row : rows)
        text += row.output + ": " + codes(row.expected) + " " + codes(row.expected) + "\n";
    return text;
}

// What the check and a job answer for each row's output, in the lines answeredTwice writes, run as user and group.
template <std::size_t N>
std::string answeredAs(uid_t user, gid_t group, std::string const& in, SOutputRow const (&rows)[N])
{
    return qvtest::runAsUser(user, group, [&] {
        std::string text;
        for (SOutputRow const& row : rows) {
            SEncryptData const data = JobFileCheck::jobNow(in, row.output);
            Result2 const checked = thisapp::checkJobFiles(data);
            text += row.output + ": " + codes(checked) + " " + codes(JobFileCheck::encryptNow(data)) + "\n";
        }
        return text;
    }).text;
}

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
    data.outputPath = link(folder("real"), "folder link") + "/c/d/end";
    EXPECT_EQ(thisapp::checkJobFiles(data), Result2{});
    data.outputPath = "/dev/null";
    EXPECT_EQ(thisapp::checkJobFiles(data), Result2{});

    // The check makes nothing: a job refused later, or a cancelled password dialog, leaves no folder behind.
    EXPECT_FALSE(fs::exists(path("a")));
    EXPECT_FALSE(fs::exists(path("real/c")));
}

// The job makes no folder: an output whose folder is missing fails where the job opens it, as a shell redirect
// would, and nothing is made on the way, neither for the names typed nor below a link to a folder. Making them is the
// caller's (createDirForFile). A job refused before it opens the output gets no further either.
TEST_F(JobFileCheck, AnOutputInAMissingFolderFailsAtItsOpenAndMakesNoFolder)
{
    std::string const in = file("in");
    std::string const via = link(folder("real"), "via");
    for (std::string const& out : {path("a/b/out"), via + "/c/d/end", path("real/sub/out")}) {
        SCOPED_TRACE(out);
        EXPECT_EQ(thisapp::checkJobFiles(job(in, out)), Result2{});
        EXPECT_EQ(encrypt(job(in, out)), outputFailure(ENOENT));
        EXPECT_EQ(decrypt(job(in, out)), outputFailure(ENOENT));
        SEncryptData shortKey = keyJob(in, out);
        shortKey.key.resize(10);
        EXPECT_EQ(encrypt(shortKey), fail(4040));
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"in", "real", "via"}));
    EXPECT_TRUE(fs::is_empty(path("real")));
    EXPECT_TRUE(logged("2 startEncrypt: Failed to open output file. Error: 5/216,3/2"));
    EXPECT_TRUE(logged("2 startDecrypt: Failed to open output file. Error: 5/216,3/2"));
}

// Another user's entry of any kind, folders included, in a sticky folder that everyone may write (/tmp) is refused,
// wherever it is on the path, however this machine's protected_regular, protected_fifos and protected_symlinks
// switches are set: the job follows links itself, and a file or folder there would hand the output to that user.
// The user's own entries, root's and the sticky folder owner's pass. The same rule holds for the superuser and for
// an ordinary user.
TEST_F(JobFileCheck, AnotherUsersEntryInASharedStickyFolderIsRefused)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser, to make files of two other users";
    uid_t const other = qvtest::kOtherUid;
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
    auto const device = [](std::string const& at) { EXPECT_EQ(::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); };
    auto const linkTo = [](std::string const& target) {
        return [target](std::string const& at) { EXPECT_EQ(::symlink(target.c_str(), at.c_str()), 0); };
    };
    auto const folderOf = [](mode_t mode) {
        return [mode](std::string const& at) {
            EXPECT_EQ(::mkdir(at.c_str(), 0700), 0);
            EXPECT_EQ(::chmod(at.c_str(), mode), 0);
        };
    };
    for (bool const ordinary : {false, true}) {
        SCOPED_TRACE(ordinary ? "as an ordinary user" : "as root");
        uid_t const me = ordinary ? qvtest::kUnprivilegedUid : 0;
        std::string const shared = sharedStickyFolder();
        folder("home");
        std::string const in = file("home/in");
        std::string const mine = file("home/mine");
        giveTo(path("home"), me, me);
        make("shared/bs", other, folderOf(01777));
        make("shared/bw", other, folderOf(0777));
        // Folders others may write without being sticky and world-writable both: root's 0777 folder, and a sticky
        // folder of root's that this user's group may write.
        make("p777", 0, folderOf(0777));
        make("g1770", 0, folderOf(01770));
        EXPECT_EQ(::chown(path("g1770").c_str(), 0, me), 0);
        // A team folder: group-writable, not sticky; its members write each other's files on purpose.
        make("team", 0, folderOf(02775));
        EXPECT_EQ(::chown(path("team").c_str(), 0, me), 0);
        EXPECT_EQ(::chmod(path("team").c_str(), 02775), 0);
        // Another user's sticky folder outside the shared one: its owner's entries, and root's, are trusted there.
        make("bsticky", other, folderOf(01777));
        SOutputRow const entries[] = {
            {make("shared/theirs", other, regular), othersEntry()},
            {make("shared/theirs.fifo", other, fifo), othersEntry()},
            {make("shared/theirs.device", other, device), othersEntry()},
            {make("shared/theirs.link", other, linkTo(path("home/new"))), othersEntry()},
            // Planted by another user, naming this user's own file.
            {make("shared/planted", other, linkTo(mine)), othersEntry()},
            // This user's links that lead to another user's entry there.
            {make("shared/mine.link", me, linkTo(path("shared/theirs"))), othersEntry()},
            {make("home/chain", me, linkTo(path("shared/planted"))), othersEntry()},
            // Another user's folder, set-group-id so that the output would take their group.
            {make("shared/theirdir", other, folderOf(02777)) + "/out", othersEntry()},
            // Their own sticky folder in the shared one, with their file in it.
            {make("shared/bs/out", other, regular), othersEntry()},
            // A ".." after their folder: it is not walked through.
            {make("shared/bdir", other, folderOf(0755)) + "/../out", othersEntry()},
            // Their link to this user's own file, in a folder of theirs that everyone may write.
            {make("shared/bw/link", other, linkTo(mine)), othersEntry()},
            // This user's own file and folder there, and the folder owner's, are as the system lets them be written.
            {make("shared/mine", me, regular), Result2{}},
            {make("shared/folder owners", 0, regular), Result2{}},
            {make("home/to mine", me, linkTo(path("shared/mine"))), Result2{}},
            {make("shared/mydir", me, folderOf(0777)) + "/out", Result2{}},
            {path("shared/mydir/../out"), Result2{}},
            {make("shared/rootdir", 0, folderOf(0777)) + "/out", Result2{}},
            {make("bsticky/owners", other, folderOf(0777)) + "/out", Result2{}},
            {make("bsticky/roots", 0, folderOf(0777)) + "/out", Result2{}},
            {make("bsticky/root file", 0, regular), Result2{}},
            // Another user's link, and their folder, where everyone may write but nothing is sticky.
            {make("p777/out", other, linkTo(mine)), othersEntry()},
            {make("p777/theirdir", other, folderOf(02777)) + "/out", othersEntry()},
            // Another user's link in a sticky folder of this user's group.
            {make("g1770/link", other, linkTo(mine)), othersEntry()},
            // A teammate's file in the team folder, and a new file in this user's own folder in root's 0777 one.
            {make("team/teammates", other, regular), Result2{}},
            {make("p777/mine", me, folderOf(0755)) + "/out", Result2{}},
        };
        std::string const expected = answeredTwice(entries);
        Bytes const theirs = read(path("shared/theirs"));
        Bytes const theirsInBs = read(path("shared/bs/out"));
        Bytes const own = read(mine);

        std::string const answer = qvtest::runAsUser(me, me, [&] {
            std::string text;
            for (SOutputRow const& entry : entries) {
                SEncryptData const data = job(in, entry.output);
                // A job is run only where the check refuses: what a replaced file becomes is the output's part.
                Result2 const checked = thisapp::checkJobFiles(data);
                text += entry.output + ": " + codes(checked) + " " + codes(checked.isSet() ? encrypt(data) : checked)
                    + "\n";
            }
            return text;
        }).text;
        EXPECT_EQ(answer, expected);
        EXPECT_EQ(read(path("shared/theirs")), theirs);
        EXPECT_EQ(read(path("shared/bs/out")), theirsInBs);
        EXPECT_EQ(read(mine), own);
        EXPECT_FALSE(fs::exists(path("home/new")));
        EXPECT_TRUE(fs::is_empty(path("shared/theirdir")));
        EXPECT_FALSE(fs::exists(path("shared/out")));
        // The codes and the log say why.
        if (!ordinary) {
            EXPECT_EQ(encrypt(job(in, path("shared/theirdir/out"))), othersEntry());
            EXPECT_TRUE(logged("2 startEncrypt: The output path passes through another user's folder or file in a "
                               "shared folder. Error: "
                + std::string(std::strerror(EACCES)) + " (5/219,3/13)"));
        }
        for (auto const& entry : fs::directory_iterator(m_dir))
            fs::remove_all(entry.path());
    }
}

// A link that another user made takes a job only to what is that user's own, wherever the link stands: at the output's
// name in a team folder (group-writable, not sticky, where members write each other's files on purpose), in the
// middle of the path, or in their own sticky folder. Their file, and a new file in their folder, are written, which is
// what a team folder shares; root's file, another member's, the job user's own, and a new file in root's folder are
// refused with the shared-folder words, as root and as a member alike.
TEST_F(JobFileCheck, AnotherUsersLinkLeadsOnlyToTheirOwnFiles)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser, to make files of other users";
    // The team: the member who runs the job and the member who made the links share a group; a third user made a
    // link too.
    gid_t const team = qvtest::kOtherGid;
    uid_t const linker = qvtest::kOtherUid;
    uid_t const third = 65532;
    auto const own = [](std::string const& at, uid_t uid, gid_t gid, mode_t mode) {
        EXPECT_EQ(::lchown(at.c_str(), uid, gid), 0) << at;
        if (mode != 0) {
            EXPECT_EQ(::chmod(at.c_str(), mode), 0) << at;
        }
        return at;
    };
    for (bool const ordinary : {false, true}) {
        SCOPED_TRACE(ordinary ? "as a member" : "as root");
        uid_t const me = ordinary ? qvtest::kUnprivilegedUid : 0;
        gid_t const myGroup = ordinary ? team : 0;
        EXPECT_EQ(::chmod(m_dir.c_str(), 0755), 0);
        folder("home");
        std::string const in = file("home/in");
        std::string const mine = own(file("home/mine"), me, me, 0600);
        own(path("home"), me, me, 0755);
        own(in, me, me, 0600);
        std::string const roots = own(file("roots"), 0, 0, 0600);
        own(folder("team"), 0, team, 02775);
        std::string const theirs = own(folder("theirs"), linker, team, 02775);
        std::string const theirFile = own(file("theirs/file"), linker, team, 0660);
        std::string const rootTeam = own(folder("rootteam"), 0, team, 02775);
        std::string const rootTeamFile = own(file("rootteam/file"), 0, team, 0660);
        own(folder("bsticky"), linker, linker, 01777);
        // A file of root's among the link maker's own.
        std::string const rootsInTheirs = own(file("theirs/roots"), 0, team, 0660);
        own(folder("thirds"), third, team, 02775);
        std::string const thirdsFile = own(file("thirds/file"), third, team, 0660);
        auto const linkBy = [&](uid_t owner, std::string const& target, std::string const& name) {
            return own(link(target, name), owner, team, 0);
        };
        linkBy(0, theirFile, "rootteam/roots-link");
        linkBy(third, theirFile, "rootteam/thirds-link");
        linkBy(third, thirdsFile, "rootteam/thirds-own");
        SOutputRow const rows[] = {
            // Root's file only root may write, outside the team folder.
            {linkBy(linker, roots, "team/out"), othersEntry()},
            // A file of root's that the team may write, and the job user's own file.
            {linkBy(linker, rootTeamFile, "team/roots-team-file"), othersEntry()},
            {linkBy(linker, mine, "team/mine"), othersEntry()},
            // The link's maker's own file, and a new file in their folder: the sharing a team folder is for.
            {linkBy(linker, theirFile, "team/share"), Result2{}},
            {linkBy(linker, theirs + "/new", "team/new-in-theirs"), Result2{}},
            // A new file in root's folder.
            {linkBy(linker, rootTeam + "/new", "team/new-in-roots"), othersEntry()},
            // A link in the middle of the path, to their folder and to root's.
            {linkBy(linker, theirs, "team/their-folder") + "/middle", Result2{}},
            {linkBy(linker, rootTeam, "team/roots-folder") + "/middle", othersEntry()},
            // Through root's link to their file; through a third user's link to it.
            {linkBy(linker, rootTeam + "/roots-link", "team/via-root"), Result2{}},
            {linkBy(linker, rootTeam + "/thirds-link", "team/via-third"), othersEntry()},
            // A chain of the two other users' links, to the second one's own file: neither made it lead there alone.
            {linkBy(linker, rootTeam + "/thirds-own", "team/via-third-to-thirds"), othersEntry()},
            // Root's file in the link maker's own folder.
            {linkBy(linker, rootsInTheirs, "team/roots-in-theirs"), othersEntry()},
            // Their link in their own sticky folder, to root's file.
            {linkBy(linker, roots, "bsticky/link"), othersEntry()},
        };
        std::string const expected = answeredTwice(rows);
        Bytes const rootsBefore = read(roots);
        Bytes const rootTeamBefore = read(rootTeamFile);
        Bytes const mineBefore = read(mine);
        Bytes const rootsInTheirsBefore = read(rootsInTheirs);
        Bytes const thirdsBefore = read(thirdsFile);

        std::string const answer = answeredAs(me, myGroup, in, rows);

        EXPECT_EQ(answer, expected);
        EXPECT_EQ(read(roots), rootsBefore);
        EXPECT_EQ(read(rootTeamFile), rootTeamBefore);
        EXPECT_EQ(read(mine), mineBefore);
        EXPECT_EQ(read(rootsInTheirs), rootsInTheirsBefore);
        EXPECT_EQ(read(thirdsFile), thirdsBefore);
        EXPECT_FALSE(fs::exists(rootTeam + "/new"));
        EXPECT_FALSE(fs::exists(rootTeam + "/middle"));
        // The input of 10 bytes, padded to the cipher's block of 8, after the header.
        for (std::string const& written : {theirFile, theirs + "/new", theirs + "/middle"})
            EXPECT_EQ(fs::file_size(written), 56u + 16u) << written;
        // Their file stays theirs.
        struct stat info
        {
        };
        ASSERT_EQ(::stat(theirFile.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, linker);
        for (auto const& entry : fs::directory_iterator(m_dir))
            fs::remove_all(entry.path());
    }
}

// In the system's first user namespace uid 65534 is an ordinary user (nobody on Debian), not an owner this process
// cannot see: a link of theirs leads only to their own, even in a folder of root's that no other user may write, where
// a link of an owner from outside a sandbox would be the system's.
TEST_F(JobFileCheck, ALinkMadeByUid65534IsAnotherUsersLink)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser, to make files of other users";
    uid_t const nobody = 65534;
    auto const own = [](std::string const& at, uid_t uid, mode_t mode) {
        EXPECT_EQ(::lchown(at.c_str(), uid, uid), 0) << at;
        if (mode != 0) {
            EXPECT_EQ(::chmod(at.c_str(), mode), 0) << at;
        }
        return at;
    };
    for (bool const ordinary : {false, true}) {
        SCOPED_TRACE(ordinary ? "as an ordinary user" : "as root");
        uid_t const me = ordinary ? qvtest::kOtherUid : 0;
        EXPECT_EQ(::chmod(m_dir.c_str(), 0755), 0);
        std::string const in = own(file("in"), me, 0600);
        std::string const roots = own(file("roots"), 0, 0666);
        own(folder("nobodys"), nobody, 0777);
        std::string const theirs = own(file("nobodys/file"), nobody, 0666);
        folder("rootonly", 0755);
        SOutputRow const rows[] = {
            {own(link(roots, "rootonly/to-roots"), nobody, 0), othersEntry()},
            {own(link(theirs, "rootonly/to-theirs"), nobody, 0), Result2{}},
        };
        std::string const expected = answeredTwice(rows);
        Bytes const rootsBefore = read(roots);

        std::string const answer = answeredAs(me, me, in, rows);

        EXPECT_EQ(answer, expected);
        EXPECT_EQ(read(roots), rootsBefore);
        for (auto const& entry : fs::directory_iterator(m_dir))
            fs::remove_all(entry.path());
    }
}

// What the job's open finds at the end of another user's link is judged again: their file, put in place of a hard link
// to root's file once the walk has passed (where the system lets users link others' files), is refused.
TEST_F(JobFileCheck, AFileSwappedInBehindAnotherUsersLinkIsRefused)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser, to make files of other users";
    static std::string g_theirFile;
    static std::string g_roots;
    gid_t const team = qvtest::kOtherGid;
    for (bool const ordinary : {false, true}) {
        SCOPED_TRACE(ordinary ? "as a member" : "as root");
        uid_t const me = ordinary ? qvtest::kUnprivilegedUid : 0;
        EXPECT_EQ(::chmod(m_dir.c_str(), 0755), 0);
        std::string const in = file("in");
        EXPECT_EQ(::chown(in.c_str(), me, me), 0);
        // A file of root's that the team may write, so that only the link's rule stops a member.
        g_roots = file("roots");
        EXPECT_EQ(::chown(g_roots.c_str(), 0, team), 0);
        EXPECT_EQ(::chmod(g_roots.c_str(), 0660), 0);
        std::string const theirs = folder("theirs", 0777);
        EXPECT_EQ(::chmod(theirs.c_str(), 02777), 0);
        g_theirFile = file("theirs/file");
        EXPECT_EQ(::chmod(g_theirFile.c_str(), 0660), 0);
        std::string const out = link(g_theirFile, "out");
        giveTo(theirs, qvtest::kOtherUid, team);
        giveTo(out, qvtest::kOtherUid, team);
        Bytes const rootsBefore = read(g_roots);
        thisapp::internal::SOutputHooks hooks;
        hooks.atFolderOpened = [] {
            ::unlink(g_theirFile.c_str());
            ::link(g_roots.c_str(), g_theirFile.c_str());
        };
        useHooks(hooks);

        std::string const answer = qvtest::runAsUser(me, team, [&] { return codes(encrypt(job(in, out))); }).text;

        useHooks({});
        EXPECT_EQ(answer, codes(othersEntry()));
        EXPECT_EQ(read(g_roots), rootsBefore);
        for (auto const& entry : fs::directory_iterator(m_dir))
            fs::remove_all(entry.path());
    }
}

// A relative output path is judged from the root, through the start folder's own path, as the same place named in
// full would be; so is a folder reached through a kernel link (/proc/self/cwd, /dev/fd/N of an open folder). A start
// folder that has no path any more (deleted) is refused in words of its own.
TEST_F(JobFileCheck, TheStartFolderIsJudgedFromTheRoot)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser, to make files of another user";
    for (bool const ordinary : {false, true}) {
        SCOPED_TRACE(ordinary ? "as an ordinary user" : "as root");
        uid_t const me = ordinary ? qvtest::kUnprivilegedUid : 0;
        sharedStickyFolder();
        folder("home");
        std::string const in = file("home/in");
        std::string const mine = file("home/mine");
        folder("home/gone");
        giveTo(path("home"), me, me);
        std::string const theirs = folder("shared/bw", 0777);
        EXPECT_EQ(::chmod(theirs.c_str(), 0777), 0);
        link(mine, "shared/bw/link");
        giveTo(theirs, qvtest::kOtherUid, qvtest::kOtherUid);
        Bytes const own = read(mine);

        std::string const answer = qvtest::runAsUser(me, me, [&] {
            std::string text;
            auto const check = [&](std::string const& start, std::string const& output, std::string const& label) {
                if (::chdir(start.c_str()) != 0)
                    text += "cannot enter " + start + "\n";
                else
                    text += label + ": " + codes(thisapp::checkJobFiles(job(in, output))) + "\n";
            };
            int const folderFd = ::open(theirs.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            check(theirs, "out", "out");
            check(theirs, "link", "link");
            check(theirs, "/proc/self/cwd/out", "/proc/self/cwd/out");
            check(path("home"), "/dev/fd/" + std::to_string(folderFd) + "/out", "/dev/fd/N/out");
            check(path("home"), "out", "out");
            check(path("home/gone"), "../out", "../out");
            // The start folder is deleted while the process is in it.
            ::rmdir(path("home/gone").c_str());
            text += "deleted: " + codes(thisapp::checkJobFiles(job(in, "out"))) + "\n";
            ::close(folderFd);
            return text;
        }).text;
        std::string const refused = codes(othersEntry());
        EXPECT_EQ(answer,
            "out: " + refused + "\nlink: " + refused + "\n/proc/self/cwd/out: " + refused
                + "\n/dev/fd/N/out: " + refused + "\nout: 0/0\n../out: 0/0\ndeleted: 5/220\n");
        EXPECT_EQ(read(mine), own);
        EXPECT_FALSE(fs::exists(path("shared/bw/out")));
        for (auto const& entry : fs::directory_iterator(m_dir))
            fs::remove_all(entry.path());
    }
}

// Empties folder by descriptor, folders below it included: a path that leads deeper than the system's path limit is
// refused by every call that takes a path.
void emptyByDescriptor(int folder)
{
    std::vector<std::pair<std::string, bool>> entries;
    {
        nimbral::io::CFolderListing listing(folder);
        ASSERT_TRUE(listing);
        while (dirent const* entry = listing.next()) {
            std::string const name = entry->d_name;
            if (name != "." && name != "..")
                entries.emplace_back(name, entry->d_type == DT_DIR);
        }
    }
    for (auto const& [name, isFolder] : entries) {
        if (isFolder) {
            int const below = ::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ASSERT_GE(below, 0) << name;
            emptyByDescriptor(below);
            ::close(below);
        }
        EXPECT_EQ(::unlinkat(folder, name.c_str(), isFolder ? AT_REMOVEDIR : 0), 0) << name;
    }
}

// A chain of folders below base whose path is longer than the system's path limit, made by descriptor (no call that
// takes a path reaches that deep): the deepest one, opened, or -1. deepPath, if given: its path.
int deepFolderBelow(std::string const& base, std::string* deepPath = nullptr)
{
    std::string const component(200, 'd');
    std::string path = base;
    int folder = ::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (folder >= 0 && path.size() <= 4096 + 500) {
        int const below = ::mkdirat(folder, component.c_str(), 0755) == 0
            ? ::openat(folder, component.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)
            : -1;
        ::close(folder);
        folder = below;
        path += "/" + component;
    }
    if (deepPath != nullptr)
        *deepPath = path;
    return folder;
}

// A start folder whose path from the root is longer than the system's path limit (4,096 bytes) is judged and used as
// any other, by a relative path and through /proc/self/cwd: written in the user's own folder, refused below another
// user's folder in a shared one. One that has no path any more (deleted) is still refused. A folder of root's above
// it that others may search but not list (0711) does not stand in the way.
TEST_F(JobFileCheck, AStartFolderDeeperThanThePathLimitIsJudgedAndUsed)
{
    fs::permissions(m_holder, fs::perms(0711));
    std::string const in = file("in", 1000);
    std::string const home = folder("home");
    bool const twoWays = qvtest::canSwitchUser();
    std::string theirs;
    if (twoWays) {
        giveTo(m_dir, qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid);
        sharedStickyFolder();
        theirs = folder("shared/theirs", 0777);
        ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);
        giveTo(theirs, qvtest::kOtherUid, qvtest::kOtherGid);
    }
    for (bool const ordinary : {false, true}) {
        if (ordinary && !twoWays)
            continue;
        SCOPED_TRACE(ordinary ? "as an ordinary user" : "as this process's user");
        auto const run = [&]() -> std::string {
            int const folder = deepFolderBelow(home);
            if (folder < 0 || ::fchdir(folder) != 0)
                return "cannot enter the deep folder";
            std::string text;
            for (char const* out : {"out", "/proc/self/cwd/viaproc"}) {
                SEncryptData const data = job(in, out);
                text += std::string(out) + ": " + codes(thisapp::checkJobFiles(data)) + " " + codes(encrypt(data));
                struct stat info
                {
                };
                std::string const name = fs::path(out).filename().string();
                text += " " + std::to_string(::fstatat(folder, name.c_str(), &info, 0) == 0 ? info.st_size : -1) + "\n";
            }
            // A backup copy there is named by its whole path, though the system names no folder that deep.
            std::string const backup = qvtest::drawnSideName("out", thisapp::internal::kBackupMark);
            int const copy = ::openat(folder, backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (copy < 0)
                return "cannot make a backup copy";
            ::close(copy);
            thisapp::SSideFiles found;
            thisapp::checkJobFiles(job(in, "out"), &found);
            std::string const named = found.backups.empty() ? std::string() : found.backups.front().path;
            bool const whole = named.size() > 4096 && named.rfind(home + "/", 0) == 0 && named.size() >= backup.size()
                && named.compare(named.size() - backup.size(), backup.size(), backup) == 0;
            text += std::string("backup named by its whole path: ") + (whole ? "yes" : named) + "\n";
            ::unlinkat(folder, backup.c_str(), 0);
            if (!theirs.empty()) {
                int const below = deepFolderBelow(theirs);
                if (below < 0 || ::fchdir(below) != 0)
                    return "cannot enter the deep folder below theirs";
                for (char const* out : {"out", "/proc/self/cwd/out"})
                    text += std::string("theirs, ") + out + ": " + codes(encrypt(job(in, out))) + "\n";
                ::close(below);
            }
            // The start folder is deleted while the process is in it.
            int const gone = ::mkdirat(folder, "gone", 0755) == 0 ? ::openat(folder, "gone", O_PATH | O_DIRECTORY) : -1;
            if (gone < 0 || ::fchdir(gone) != 0 || ::unlinkat(folder, "gone", AT_REMOVEDIR) != 0)
                return "cannot delete the start folder";
            for (char const* out : {"out", "/proc/self/cwd/out"})
                text += std::string("deleted, ") + out + ": " + codes(thisapp::checkJobFiles(job(in, out))) + "\n";
            ::close(gone);
            ::close(folder);
            return text;
        };
        qvtest::SChildAnswer const answer = ordinary
            ? qvtest::runAsUser(qvtest::kUnprivilegedUid, qvtest::kUnprivilegedGid, run)
            : qvtest::runInChild(run);
        std::string const written = codes(Result2{}) + " " + codes(Result2{}) + " " + std::to_string(56 + 1000);
        std::string const refused = codes(othersEntry());
        std::string const noPath = codes(fail(220));
        EXPECT_EQ(answer.text,
            "out: " + written + "\n/proc/self/cwd/viaproc: " + written + "\nbackup named by its whole path: yes\n"
                + (twoWays ? "theirs, out: " + refused + "\ntheirs, /proc/self/cwd/out: " + refused + "\n" : "")
                + "deleted, out: " + noPath + "\ndeleted, /proc/self/cwd/out: " + noPath + "\n");
        for (std::string const& top : {home, theirs}) {
            if (top.empty())
                continue;
            int const fd = ::open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            emptyByDescriptor(fd);
            ::close(fd);
        }
    }
}

// A start folder deeper than the path limit on a file system mounted there: the mount point is listed in the folder
// above under the inode beneath the mount, and its name is found all the same.
TEST_F(JobFileCheck, ADeepStartFolderOnAMountOfItsOwnIsUsed)
{
    std::string const in = file("in", 1000);
    std::string deepPath;
    int const deepest = deepFolderBelow(folder("home"), &deepPath);
    ASSERT_GE(deepest, 0);
    std::string const answer = inPrivateTmpfs(deepPath, 0, nullptr, [&] {
        // Entered from the folder above, through the mount point's name, as a process in the namespace would.
        nimbral::io::CUniqueFd const mounted = openFolderByComponents(deepPath);
        if (!mounted || ::fchdir(mounted.get()) != 0)
            return std::string("cannot enter the mount");
        SEncryptData const data = job(in, "out");
        std::string text = codes(thisapp::checkJobFiles(data)) + " " + codes(encrypt(data));
        struct stat info
        {
        };
        text += " " + std::to_string(::fstatat(mounted.get(), "out", &info, 0) == 0 ? info.st_size : -1);
        return text;
    });
    ::close(deepest);
    int const home = ::open(path("home").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(home, 0);
    emptyByDescriptor(home);
    ::close(home);
    if (answer.empty())
        GTEST_SKIP() << "no mount namespace here";

    EXPECT_EQ(answer, codes(Result2{}) + " " + codes(Result2{}) + " " + std::to_string(56 + 1000));
}

// The job walks its output path again: a folder that another user made in the shared folder after the check, while
// the password was asked for, is refused as one that was there before.
TEST_F(JobFileCheck, AnotherUsersFolderMadeAfterTheCheckIsRefusedByTheJob)
{
    if (!qvtest::canSwitchUser())
        GTEST_SKIP() << "needs the superuser, to play two users";
    for (bool const ordinary : {false, true}) {
        SCOPED_TRACE(ordinary ? "as an ordinary user" : "as root");
        uid_t const me = ordinary ? qvtest::kUnprivilegedUid : 0;
        std::string const shared = sharedStickyFolder();
        std::string const in = file("in");
        ASSERT_EQ(::chown(in.c_str(), me, me), 0);
        SEncryptData const data = job(in, shared + "/d1/out");

        std::string const checked = qvtest::runAsUser(me, me, [&] { return codes(thisapp::checkJobFiles(data)); }).text;
        qvtest::SChildAnswer const made = qvtest::runAsUser(qvtest::kOtherUid, qvtest::kOtherGid, [&] {
            return std::to_string(::mkdir((shared + "/d1").c_str(), 0777) | ::chmod((shared + "/d1").c_str(), 02777));
        });
        std::string const done = qvtest::runAsUser(me, me, [&] { return codes(encrypt(data)); }).text;

        EXPECT_EQ(checked, codes(Result2{}));
        EXPECT_EQ(made.text, "0");
        EXPECT_EQ(done, codes(othersEntry()));
        EXPECT_TRUE(fs::is_empty(shared + "/d1"));
        for (auto const& entry : fs::directory_iterator(m_dir))
            fs::remove_all(entry.path());
    }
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
    EXPECT_TRUE(logged("2 startDecrypt: Failed to open input file. Error: 3/2"));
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
