// What the job driver refuses before it is given a secret: the same answer from checkJobFiles and from a job.

#include "JobDriverFixture.h"
#include "PrivateMount.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace jobtest;

class JobFileCheck : public JobDriver
{
public:
    std::string at(std::string const& name) const { return path(name); }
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
    bool needsNonRoot;
};

Result2 errnoFailure(int err)
{
    return {{3, err}, {}};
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
        true, errnoFailure(ELOOP), false},
    {"output a folder, rewrite on", [](JobFileCheck& t) { return paths(t.file("in"), t.folder("out")); }, true,
        errnoFailure(EISDIR), false},
    {"output read-only, rewrite on",
        [](JobFileCheck& t) {
            std::string const out = t.file("out");
            ::chmod(out.c_str(), 0444);
            return paths(t.file("in"), out);
        },
        true, errnoFailure(EACCES), true},
    {"output a link to a read-only file, rewrite on",
        [](JobFileCheck& t) {
            std::string const target = t.file("target");
            ::chmod(target.c_str(), 0444);
            return paths(t.file("in"), t.link(target, "out"));
        },
        true, errnoFailure(EACCES), true},
    {"output folder below a file", [](JobFileCheck& t) { return paths(t.file("in"), t.file("f") + "/sub/out"); }, true,
        errnoFailure(ENOTDIR), false},
    {"output folder cannot be made",
        [](JobFileCheck& t) { return paths(t.file("in"), t.folder("locked", 0555) + "/sub/out"); }, true,
        errnoFailure(EACCES), true},
    {"output in a folder without write permission",
        [](JobFileCheck& t) { return paths(t.file("in"), t.folder("locked", 0555) + "/out"); }, true,
        errnoFailure(EACCES), true},
    {"a writable output in a folder without write permission, rewrite on",
        [](JobFileCheck& t) {
            t.folder("locked");
            std::string const out = t.file("locked/out");
            ::chmod(out.c_str(), 0666);
            ::chmod(t.at("locked").c_str(), 0555);
            return paths(t.file("in"), out);
        },
        true, errnoFailure(EACCES), true},
};

TEST_F(JobFileCheck, RefusesBeforeTheSecretWithTheCodesOfTheJob)
{
    for (SFileCase const& c : kCases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0)
            continue; // permissions do not stop the superuser
        auto const [in, out] = c.make(*this);
        SEncryptData data = job(in, out);
        data.rewriteOutput = c.rewrite;
        std::vector<std::string> const before = listing();

        EXPECT_EQ(thisapp::checkJobFiles(data), c.expected);
        EXPECT_EQ(encrypt(data), c.expected);
        EXPECT_EQ(decrypt(data), c.expected);
        EXPECT_EQ(listing(), before);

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
    EXPECT_TRUE(fs::is_directory(path("a/b")));
    EXPECT_FALSE(fs::exists(path("a/b/out")));

    data.outputPath = link(path("nowhere"), "dangling");
    data.rewriteOutput = true;
    EXPECT_EQ(thisapp::checkJobFiles(data), Result2{});
    data.outputPath = "/dev/null";
    EXPECT_EQ(thisapp::checkJobFiles(data), Result2{});

    // The job makes the folders it writes into.
    EXPECT_EQ(encrypt(job(in, path("c/d/out"))), Result2{});
    EXPECT_TRUE(fs::is_regular_file(path("c/d/out")));
}

TEST_F(JobFileCheck, RefusalsAreLoggedUnderTheJobsName)
{
    std::string const in = file("in");
    EXPECT_EQ(encrypt(job(in, folder("out"))), errnoFailure(EISDIR));
    EXPECT_TRUE(logged(
        std::string("2 startEncrypt: Output file may not be written. Error: ") + std::strerror(EISDIR) + " (3/21)"));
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
    EXPECT_EQ(answer, "3/30;3/30;");
}

} // namespace
