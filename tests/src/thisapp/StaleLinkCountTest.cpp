// This program's stat calls answer the link count first seen for each file until one asks the file system afresh
// (StaleLinkCounts.cpp), as a FUSE file system with an attribute cache (bindfs) does for about a second after a link
// step. Every decision that rests on a link count must ask afresh.
#include "DrawnSideName.h"
#include "JobDriverFixture.h"

#include "thisapp/FileSystemLinux.h"
#include "thisapp/SideFileName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The stand-in forgets every count it keeps (StaleLinkCounts.cpp).
extern "C" void qvForgetLinkCounts();

namespace {

using namespace jobtest;
using thisapp::internal::kBackupMark;
using thisapp::internal::kPartialMark;
using thisapp::internal::statFresh;

class StaleLinkCounts : public JobDriver
{
protected:
    void SetUp() override
    {
        // Inodes of removed files are given again: what an earlier case saw is no file of this one.
        qvForgetLinkCounts();
        JobDriver::SetUp();
    }

    // The link count of file as the stale stand-in answers it; the first look keeps it.
    static nlink_t staleLinks(std::string const& file)
    {
        struct stat info
        {
        };
        EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
        return info.st_nlink;
    }
};

// Right after a link and after an unlink, the count is the file's own, by name and by descriptor, where the
// system's cached answer still gives the old one; and the file is the one fstat names (device and inode).
TEST_F(StaleLinkCounts, AFreshLookGivesTheLinkCountOfNow)
{
    std::string const file = write("file", randomBytes(10));
    int const folder = ::open(m_dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    int const fd = ::open(file.c_str(), O_PATH | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(staleLinks(file), 1u);
    std::string text;
    auto const look = [&](char const* step) {
        struct stat byName
        {
        };
        struct stat byFd
        {
        };
        struct stat cached
        {
        };
        // The cached answer first: a fresh look updates what is kept.
        EXPECT_EQ(::fstat(fd, &cached), 0);
        int const errName = statFresh(folder, "file", AT_SYMLINK_NOFOLLOW, byName);
        int const errFd = statFresh(fd, std::string(), 0, byFd);
        text += std::string(step) + ": cached " + std::to_string(cached.st_nlink) + ", fresh " + std::to_string(errName)
            + " " + std::to_string(byName.st_nlink) + " " + std::to_string(errFd) + " " + std::to_string(byFd.st_nlink)
            + ";";
        for (struct stat const* fresh : {&byName, &byFd}) {
            EXPECT_EQ(fresh->st_dev, cached.st_dev);
            EXPECT_EQ(fresh->st_ino, cached.st_ino);
            EXPECT_EQ(fresh->st_mode, cached.st_mode);
            EXPECT_EQ(fresh->st_size, 10);
        }
    };

    ASSERT_EQ(::linkat(folder, "file", folder, "second", 0), 0);
    look("linked");
    ASSERT_EQ(::unlinkat(folder, "second", 0), 0);
    look("unlinked");
    struct stat missing
    {
    };
    int const errMissing = statFresh(folder, "missing", AT_SYMLINK_NOFOLLOW, missing);
    ::close(fd);
    ::close(folder);

    EXPECT_EQ(text, "linked: cached 1, fresh 0 2 0 2;unlinked: cached 2, fresh 0 1 0 1;");
    EXPECT_EQ(errMissing, ENOENT);
}

// An output that got a second name just before the job, while the file system still answers one link: its inode
// is kept and written in place, so the other name has the new contents too.
TEST_F(StaleLinkCounts, AnOutputLinkedJustBeforeTheJobIsWrittenInPlace)
{
    Bytes const plain = randomBytes(20000, 1);
    std::string const in = write("plain", plain);
    std::string const out = write("out", randomBytes(3000, 2));
    ASSERT_EQ(staleLinks(out), 1u);
    ASSERT_EQ(::link(out.c_str(), path("other").c_str()), 0);
    ASSERT_EQ(staleLinks(out), 1u);

    EXPECT_EQ(thisapp::checkJobFiles(job(in, out)), Result2{});
    ASSERT_EQ(encrypt(job(in, out)), Result2{});

    EXPECT_EQ(read(path("other")), read(out));
    EXPECT_EQ(decrypt(job(path("other"), path("back"))), Result2{});
    EXPECT_EQ(read(path("back")), plain);
}

// A backup copy that a killed job named by a link and an unlink (where the file system has no rename that refuses to
// replace), while the file system still answers two links: the next job names it.
TEST_F(StaleLinkCounts, ABackupJustLeftByAKilledJobIsNamed)
{
    std::string const out = write("out", randomBytes(3000, 2));
    std::string const partial = path(qvtest::drawnSideName("out", kPartialMark));
    std::string const backup = path(qvtest::drawnSideName("out", kBackupMark));
    write(partial.substr(m_dir.size() + 1), randomBytes(2000, 3));
    ASSERT_EQ(::chmod(partial.c_str(), 0600), 0);
    ASSERT_EQ(::link(partial.c_str(), backup.c_str()), 0);
    ASSERT_EQ(staleLinks(backup), 2u);
    ASSERT_EQ(::unlink(partial.c_str()), 0);
    ASSERT_EQ(staleLinks(backup), 2u);

    EXPECT_EQ(backupPaths(out), std::vector<std::string>{backup});
}

} // namespace
