/*
 * Tests the path helpers. join appends in place with a single slash between the parts. stem and
 * extension split at the last dot of the last component. addExtension and makeFilePath build names
 * from the pieces. createDirs makes every missing level and reports failures as program codes in
 * category 5 or errno values in category 3.
 */
#include "file/PathUtils.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace path = nimbral::path;
using nimbral::gen::Result;

namespace {

// Shared by the join and addExtension tables: the two inputs and the expected result.
struct Case
{
    std::string a, b, expected;
};

} // namespace

TEST(PathUtilsTest, Join)
{
    // Slashes at the seam collapse to one, so "a//" plus "/b" gives "a/b". An empty base gives
    // "/b", and an empty or all-slash tail leaves a single trailing slash.
    for (auto const& c : std::vector<Case>{{"a", "b", "a/b"}, {"a//", "/b", "a/b"}, {"", "b", "/b"}, {"a", "", "a/"},
             {"/", "x", "/x"}, {"a/", "///", "a/"}, {"///", "b/c", "/b/c"}, {"/x/y", "z.txt", "/x/y/z.txt"}}) {
        std::string base = c.a;
        std::string& returned = path::join(base, c.b);
        // join returns base itself, not a copy.
        EXPECT_EQ(&base, &returned);
        EXPECT_EQ(c.expected, base) << c.a << " + " << c.b;
    }
}

TEST(PathUtilsTest, StemAndExtension)
{
    struct PathCase
    {
        std::string path, stem, extension;
    };
    // Dots in folder names are ignored. ".profile" has an empty stem, and a trailing dot gives an
    // empty extension.
    for (auto const& c : std::vector<PathCase>{{"/x/y.txt", "y", "txt"}, {"a.tar.gz", "a.tar", "gz"}, {"dir/", "", ""},
             {"README", "README", ""}, {".profile", "", "profile"}, {"a.", "a", ""}, {"dir.d/file", "file", ""},
             {"", "", ""}}) {
        EXPECT_EQ(c.stem, path::stem(c.path)) << c.path;
        EXPECT_EQ(c.extension, path::extension(c.path)) << c.path;
    }
}

TEST(PathUtilsTest, AddExtensionAndMakeFilePath)
{
    // Leading dots of the extension and a trailing dot of the name are dropped, so exactly one dot
    // joins them. "..." as an extension adds nothing, but "..." as a name is kept whole, giving
    // "....txt".
    for (auto const& c : std::vector<Case>{{"report", "txt", "report.txt"}, {"report", ".txt", "report.txt"},
             {"report.", "txt", "report.txt"}, {"report", "...", "report"}, {"report", "", "report"},
             {"...", "txt", "....txt"}, {"a.b", "c", "a.b.c"}}) {
        EXPECT_EQ(c.expected, path::addExtension(c.a, c.b)) << c.a << " + " << c.b;
    }
    // The folder is joined as join does it, and "name." plus ".enc" meet at one dot.
    EXPECT_EQ("/tmp/out/name.enc", path::makeFilePath("/tmp/out/", "name.", ".enc"));
    EXPECT_EQ("/name", path::makeFilePath("", "name", ""));
}

TEST(PathUtilsTest, CreateDirsMakesEveryLevelAndAcceptsExisting)
{
    TempDir dir;
    std::string deep = dir.path("a/b/c");
    EXPECT_EQ(Result{}, path::createDirs(deep.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    // A second call on a folder that already exists still succeeds.
    EXPECT_EQ(Result{}, path::createDirs(deep.c_str()));
}

TEST(PathUtilsTest, CreateDirsRelativeToWorkingFolder)
{
    TempDir dir;
    auto saved = std::filesystem::current_path();
    // The working folder is restored right after the call, before any check, so later tests run in
    // the original folder.
    std::filesystem::current_path(dir.path(""));
    Result result = path::createDirs("a/b/c");
    std::filesystem::current_path(saved);
    EXPECT_EQ(Result{}, result);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("a/b/c")));
}

TEST(PathUtilsTest, CreateDirsWithTrailingSlashSucceeds)
{
    TempDir dir;
    EXPECT_EQ(Result{}, path::createDirs(dir.path("x/y/").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("x/y")));
}

TEST(PathUtilsTest, CreateDirsFailures)
{
    TempDir dir;
    std::string file = dir.write("file", "x");
    // An existing file gives 5/1. A path through a file gives the system's ENOTDIR in category 3.
    // A null or empty path gives 5/5.
    EXPECT_EQ((Result{5, 1}), path::createDirs(file.c_str()));
    EXPECT_EQ((Result{3, ENOTDIR}), path::createDirs((file + "/sub").c_str()));
    EXPECT_EQ((Result{5, 5}), path::createDirs(nullptr));
    EXPECT_EQ((Result{5, 5}), path::createDirs(""));

    auto saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path(""));
    // With the working folder deleted, "orphan" has no '/' and so no parent name to create, and
    // the call returns 5/5.
    std::filesystem::remove_all(dir.path(""));
    Result noParentName = path::createDirs("orphan");
    std::filesystem::current_path(saved);
    EXPECT_EQ((Result{5, 5}), noParentName) << "a missing parent without a '/' in the path";
}
