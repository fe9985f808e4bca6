/*
 * Tests how libcurl is located and loaded at run time. curlLibraryPathOf maps a program's path to
 * the library copy in its bundle, or to an empty string, and curlLibraryCandidates lists the files
 * to try. loadCurlLibrary opens the first candidate that loads and fills a table of entry points.
 * Its path argument reports the file used or, on failure, every file tried. isEmpty and isFull
 * check the table member by member, since it is expected to be either fully filled or fully empty.
 */
#include "web/CurlFunctions.h"

#include "file/ExecutablePath.h"

#include <gtest/gtest.h>

#include <filesystem>

using nimbral::curl::CurlFunctions;
using nimbral::curl::curlLibraryCandidates;
using nimbral::curl::curlLibraryPath;
using nimbral::curl::curlLibraryPathOf;
using nimbral::curl::loadCurlLibrary;
using nimbral::gen::Result;

namespace {

bool isEmpty(CurlFunctions const& t)
{
    return t.library == nullptr && t.globalInit == nullptr && t.easyInit == nullptr && t.easySetopt == nullptr
        && t.easyPerform == nullptr && t.easyCleanup == nullptr && t.easyGetinfo == nullptr
        && t.easyDuphandle == nullptr && t.easyReset == nullptr && t.easyRecv == nullptr && t.easySend == nullptr
        && t.slistAppend == nullptr && t.slistFreeAll == nullptr;
}

bool isFull(CurlFunctions const& t)
{
    return t.library != nullptr && t.globalInit != nullptr && t.easyInit != nullptr && t.easySetopt != nullptr
        && t.easyPerform != nullptr && t.easyCleanup != nullptr && t.easyGetinfo != nullptr
        && t.easyDuphandle != nullptr && t.easyReset != nullptr && t.easyRecv != nullptr && t.easySend != nullptr
        && t.slistAppend != nullptr && t.slistFreeAll != nullptr;
}

// The copy in the bundle only for a program that runs from <folder>/<name>.app/Contents/MacOS/<name>.
TEST(CurlFunctionsTest, BundleCopyOnlyForAProgramInItsOwnBundle)
{
    struct Case
    {
        char const* executable;
        char const* expected;
    } const cases[] = {
        {"/opt/apps/Quorvane.app/Contents/MacOS/Quorvane", "/opt/apps/Quorvane.app/Contents/Frameworks/libcurl.so.4"},
        // The bundle's name in another letter case, as the program is built here.
        {"/opt/apps/Quorvane.app/Contents/MacOS/quorvane", "/opt/apps/Quorvane.app/Contents/Frameworks/libcurl.so.4"},
        {"/Tool.app/Contents/MacOS/tool", "/Tool.app/Contents/Frameworks/libcurl.so.4"},
        // A bundle named after another program.
        {"/Other.app/Contents/MacOS/tool", ""},
        // Three folders up from a copy of the program is anybody's folder.
        {"/tmp/shared/a/b/quorvane", ""},
        {"/tmp/quorvane/Contents/MacOS/quorvane", ""},
        {"/tmp/Quorvane.app/Contents/bin/quorvane", ""},
        {"/tmp/Quorvane.app/Other/MacOS/quorvane", ""},
        {"/tmp/.app/Contents/MacOS/quorvane", ""},
        {"/tmp/Quorvane.app/Contents/MacOS/", ""},
        {"Quorvane.app/Contents/MacOS/quorvane", ""},
        {"/Contents/MacOS/quorvane", ""},
        {"", ""},
    };
    // Only the shape <folder>/<Name>.app/Contents/MacOS/<name> yields
    // <folder>/<Name>.app/Contents/Frameworks/libcurl.so.4. A missing or renamed part, a relative
    // path or an empty path yields "".
    for (Case const& c : cases)
        EXPECT_EQ(curlLibraryPathOf(c.executable), c.expected) << c.executable;
}

// This test program runs from no bundle: under its own name or another, only the system's library is looked for.
TEST(CurlFunctionsTest, TheRunningProgramOutsideABundleLoadsOnlyTheSystemsLibrary)
{
    std::string const name = nimbral::path::executableName();
    ASSERT_FALSE(name.empty());
    for (std::string const& asked : {name, std::string("quorvane"), std::string()}) {
        SCOPED_TRACE(asked);
        EXPECT_EQ(curlLibraryPath(asked), "");
        // Outside a bundle the list holds only the system's library name, for any program name
        // asked, the empty one included.
        EXPECT_EQ(curlLibraryCandidates(asked), (std::vector<std::string>{"libcurl.so.4"}));
    }
}

TEST(CurlFunctionsTest, MissingLibraryGives42AndNamesEveryFileTried)
{
    // The process id in the folder name keeps concurrent runs of this test from sharing the
    // folder.
    std::filesystem::path const empty
        = std::filesystem::temp_directory_path() / ("nimbral-web-empty-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    std::string const inFolder = (empty / "libcurl.so.4").string();

    CurlFunctions table;
    std::string path;
    // Neither file loads, so the result is {5, 42}, and the tried names are joined with "', '" in
    // the order given.
    EXPECT_EQ(loadCurlLibrary(table, {inFolder, "libnimbral-no-such-curl.so.4"}, path), (Result{5, 42}));
    EXPECT_TRUE(isEmpty(table));
    EXPECT_EQ(path, inFolder + "', 'libnimbral-no-such-curl.so.4");
    std::filesystem::remove_all(empty);
}

TEST(CurlFunctionsTest, LibraryWithoutTheEntryPointsGives91AndAClearedTable)
{
    CurlFunctions table;
    std::string path;
    // libm loads but has none of the entry points, giving {5, 91}. The table is cleared again
    // rather than left half filled.
    EXPECT_EQ(loadCurlLibrary(table, {"libm.so.6"}, path), (Result{5, 91}));
    EXPECT_TRUE(isEmpty(table));
    EXPECT_EQ(path, "libm.so.6");
}

TEST(CurlFunctionsTest, SystemLibraryFillsTheWholeTableOnce)
{
    CurlFunctions table;
    std::string path;
    // The first candidate fails and the second loads, so path names only the file actually used.
    ASSERT_EQ(loadCurlLibrary(table, {"libnimbral-no-such-curl.so.4", "libcurl.so.4"}, path), Result{});
    EXPECT_TRUE(isFull(table));
    EXPECT_EQ(path, "libcurl.so.4");

    void* const library = table.library;
    // With the table already filled, the call succeeds without opening the bad candidate and keeps
    // the same library handle.
    EXPECT_EQ(loadCurlLibrary(table, {"libnimbral-no-such-curl.so.4"}, path), Result{});
    EXPECT_EQ(table.library, library);
}

TEST(CurlFunctionsTest, BuildPlacesALoadableLibcurlInTheBundle)
{
    // QV_TEST_BUNDLE_CURL is the path the build defines for its bundled copy.
    if (!std::filesystem::exists(QV_TEST_BUNDLE_CURL))
        GTEST_SKIP() << "the build found no system libcurl.so.4 to place in the bundle";
    CurlFunctions table;
    std::string path;
    EXPECT_EQ(loadCurlLibrary(table, {QV_TEST_BUNDLE_CURL}, path), Result{});
    EXPECT_TRUE(isFull(table));
}

} // namespace
