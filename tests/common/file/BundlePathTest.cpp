#include "file/BundlePath.h"
#include "file/ExecutablePath.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace path = nimbral::path;

namespace {

std::string g_fakePath;

std::string fakeSource()
{
    return g_fakePath;
}

class BundlePathTest : public testing::Test
{
protected:
    void use(std::string const& executable)
    {
        g_fakePath = executable;
        path::setExecutablePathSource(&fakeSource);
    }
    void TearDown() override { path::setExecutablePathSource(nullptr); }
};

} // namespace

TEST_F(BundlePathTest, BundleIsThreeLevelsAboveTheExecutable)
{
    use("/Applications/Tool.app/Contents/MacOS/Tool");
    EXPECT_EQ("/Applications/Tool.app", path::appBundlePath());
    EXPECT_EQ("/Applications", path::appBundleDir());
}

TEST_F(BundlePathTest, ShortOrMissingPaths)
{
    struct Case
    {
        std::string executable, bundle, dir;
    };
    for (auto const& c : std::vector<Case>{
             {"", "", ""}, {"Tool", "", ""}, {"/a/b/c", "", ""}, {"/x/a/b/c", "/x", ""}, {"a/b/c/d/e", "a/b", "a"}}) {
        use(c.executable);
        EXPECT_EQ(c.bundle, path::appBundlePath()) << c.executable;
        EXPECT_EQ(c.dir, path::appBundleDir()) << c.executable;
    }
}

TEST_F(BundlePathTest, PathThatDoesNotFitTheSystemBufferGivesEmpty)
{
    use("/b.app/Contents/MacOS/" + std::string(4096 - 22, 'x'));
    EXPECT_EQ("", path::appBundlePath());
    use("/b.app/Contents/MacOS/" + std::string(4095 - 22, 'x'));
    EXPECT_EQ("/b.app", path::appBundlePath());
}

TEST_F(BundlePathTest, SystemSourceIsThisProcessExecutable)
{
    std::string exe = path::systemExecutablePath();
    EXPECT_EQ(std::filesystem::read_symlink("/proc/self/exe").string(), exe);
    EXPECT_EQ(exe, path::executablePath());
    auto expected = std::filesystem::path(exe).parent_path().parent_path().parent_path();
    EXPECT_EQ(expected.string(), path::appBundlePath());
}
