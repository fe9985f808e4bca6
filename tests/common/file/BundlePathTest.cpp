/*
 * Tests appBundlePathOf and appBundleDirOf, which take three and four levels off an executable's
 * path. Their no-argument forms are checked against the running program's path, read through
 * /proc/self/exe.
 */
#include "file/BundlePath.h"
#include "file/ExecutablePath.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace path = nimbral::path;

TEST(BundlePathTest, BundleIsThreeLevelsAboveTheExecutable)
{
    std::string const executable = "/Applications/Tool.app/Contents/MacOS/Tool";
    EXPECT_EQ("/Applications/Tool.app", path::appBundlePathOf(executable));
    EXPECT_EQ("/Applications", path::appBundleDirOf(executable));
}

TEST(BundlePathTest, ShortOrMissingPaths)
{
    struct Case
    {
        std::string executable, bundle, dir;
    };
    // When the levels run out, or the result would be the root, the answer is empty. For example,
    // "/x/a/b/c" gives the bundle "/x" but the folder "" rather than "/". Relative paths work the
    // same way.
    for (auto const& c : std::vector<Case>{
             {"", "", ""}, {"Tool", "", ""}, {"/a/b/c", "", ""}, {"/x/a/b/c", "/x", ""}, {"a/b/c/d/e", "a/b", "a"}}) {
        EXPECT_EQ(c.bundle, path::appBundlePathOf(c.executable)) << c.executable;
        EXPECT_EQ(c.dir, path::appBundleDirOf(c.executable)) << c.executable;
    }
}

TEST(BundlePathTest, PathThatDoesNotFitTheSystemBufferGivesEmpty)
{
    // The prefix is 22 characters, so these paths are 4096 and 4095 long. Only the shorter one
    // fits a 4096-byte buffer with its terminator.
    EXPECT_EQ("", path::appBundlePathOf("/b.app/Contents/MacOS/" + std::string(4096 - 22, 'x')));
    EXPECT_EQ("/b.app", path::appBundlePathOf("/b.app/Contents/MacOS/" + std::string(4095 - 22, 'x')));
}

// Without an argument the two read the running program's own path.
TEST(BundlePathTest, TheRunningProgramsBundleIsThreeLevelsAboveItsExecutable)
{
    std::string const exe = path::executablePath();
    EXPECT_EQ(std::filesystem::read_symlink("/proc/self/exe").string(), exe);
    std::filesystem::path const bundle = std::filesystem::path(exe).parent_path().parent_path().parent_path();
    EXPECT_EQ(bundle.string(), path::appBundlePath());
    EXPECT_EQ(bundle.parent_path().string(), path::appBundleDir());
}
