// The stored texts of the contents mark and of a backup copy's origin: a text counts only where it is exactly what a
// job writes; a copy's origin written by an earlier version is still read, as one that knows no digest.
#include "TempDir.h"

#include "io/UniqueFd.h"
#include "thisapp/ContentsMarks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/xattr.h>

namespace {

using thisapp::internal::SBackupOrigin;
using thisapp::internal::SContentsMark;

std::string const kDigest(64, 'a');
std::string const kOther = std::string(63, '0') + "1";

TEST(ContentsMarks, OnlyTheTextAJobWritesIsAMark)
{
    SContentsMark rewriting;
    rewriting.state = SContentsMark::EState::Rewriting;
    rewriting.digest = kDigest;
    rewriting.file = {2049, 131};
    rewriting.copyFolder = {2049, 2};
    SContentsMark whole = rewriting;
    whole.state = SContentsMark::EState::Whole;
    // The copies' folder by its path too, which may hold blanks.
    SContentsMark reachable = rewriting;
    reachable.copyFolderPath = "/home/a user/two  blanks";
    std::string const a = kDigest;
    ASSERT_EQ(whole.text(), "whole " + a + " 2049 131 2049 2");
    ASSERT_EQ(rewriting.text(), "rewriting " + a + " 2049 131 2049 2");
    ASSERT_EQ(reachable.text(), "rewriting " + a + " 2049 131 2049 2 /home/a user/two  blanks");
    for (SContentsMark const& written : {whole, rewriting, reachable}) {
        SContentsMark read;
        ASSERT_TRUE(SContentsMark::parse(written.text(), read)) << written.text();
        EXPECT_EQ(read.text(), written.text());
        EXPECT_EQ(read.digest, kDigest);
        EXPECT_EQ(read.copyFolderPath, written.copyFolderPath);
    }

    struct SCase
    {
        char const* what;
        std::string text;
    };
    SCase const refused[] = {
        {"empty", ""},
        {"a blank before", " whole " + a + " 2049 131 2049 2"},
        {"two blanks between", "whole  " + a + " 2049 131 2049 2"},
        {"a tab between", "whole\t" + a + " 2049 131 2049 2"},
        {"a blank after", "whole " + a + " 2049 131 2049 2 "},
        {"a sign", "whole " + a + " +2049 131 2049 2"},
        {"a negative number", "whole " + a + " 2049 -131 2049 2"},
        {"a leading zero", "whole " + a + " 2049 0131 2049 2"},
        {"a number too large", "whole " + a + " 18446744073709551616 131 2049 2"},
        {"a short digest", "whole " + a.substr(1) + " 2049 131 2049 2"},
        {"a run-on digest", "whole " + a + "0 2049 131 2049 2"},
        {"capital letters in the digest", "whole " + std::string(64, 'A') + " 2049 131 2049 2"},
        {"without the copies' folder", "rewriting " + a + " 2049 131"},
        {"a relative path", "rewriting " + a + " 2049 131 2049 2 home"},
        {"a path cut by a nul", std::string("rewriting " + a + " 2049 131 2049 2 /a") + std::string(1, '\0') + "b"},
        {"another word", "written " + a + " 2049 131 2049 2"},
        {"an earlier version's whole mark", "whole 0123456789abcdef 7 2049 131"},
        {"an earlier version's rewriting mark", "rewriting 0123456789abcdef 7 2049 131 2049 2 /home"},
        {"an older version's, with a path alone", "rewriting 0123456789abcdef /elsewhere/x"},
    };
    for (SCase const& c : refused) {
        SContentsMark read = whole;
        EXPECT_FALSE(SContentsMark::parse(c.text, read)) << c.what;
        EXPECT_EQ(read.text(), whole.text()) << c.what << ": a refused text changed the mark";
    }
}

TEST(ContentsMarks, OnlyTheOriginAJobWritesIsAnOrigin)
{
    SBackupOrigin const ofWhole{{2049, 131}, kDigest, kDigest, {4096, 1700000000, 5}, {}};
    SBackupOrigin const ofIncomplete{{2049, 131}, kOther, kDigest, {0, -86400, 999999999}, {}};
    ASSERT_EQ(ofWhole.text(), "2049 131 " + kDigest + " " + kDigest + " 4096 1700000000 5");
    for (auto const& [written, incomplete] : {std::pair{ofWhole, false}, std::pair{ofIncomplete, true}}) {
        SBackupOrigin read;
        ASSERT_TRUE(SBackupOrigin::parse(written.text(), read)) << written.text();
        EXPECT_EQ(read.text(), written.text());
        EXPECT_TRUE(read.knowsContents());
        EXPECT_EQ(read.ofIncomplete(), incomplete);
        EXPECT_EQ(read.stamp, written.stamp);
    }
    // An earlier version's origin: a token and the file's mark then, kept as they are, with no digest.
    for (std::string const& earlier :
        {std::string("0123456789abcdef "), std::string("0123456789abcdef whole 0123456789abcdef 7 2049 131"),
            std::string("0123456789abcdef anything at all, even  blanks "),
            // The two digests without the copy's size and time: nothing says the copy still holds what they name.
            kDigest + " " + kOther}) {
        SBackupOrigin read;
        ASSERT_TRUE(SBackupOrigin::parse("2049 131 " + earlier, read)) << earlier;
        EXPECT_EQ(read.text(), "2049 131 " + earlier);
        EXPECT_FALSE(read.knowsContents());
        EXPECT_FALSE(read.ofIncomplete());
    }
    for (std::string const& text :
        {std::string("2049 131 0123456789abcdef"), std::string(" 2049 131 0123456789abcdef "),
            std::string("2049  131 0123456789abcdef "), std::string("+2049 131 0123456789abcdef "),
            std::string("2049 0131 0123456789abcdef "), std::string("2049 131 0123456789abcdef0 "),
            std::string("2049 131 0123456789abcde "), std::string("2049 131x 0123456789abcdef "), "2049 131 " + kDigest,
            "2049 131 " + kDigest + " ", "2049 131 " + kDigest + " " + kOther + " ",
            "2049 131 " + kDigest + "  " + kOther, "2049 131 " + kDigest.substr(1) + " " + kOther,
            // With a part of the copy's size and time missing or wrong.
            "2049 131 " + kDigest + " " + kOther + " 4096 1700000000",
            "2049 131 " + kDigest + " " + kOther + " 4096 1700000000 5 ",
            "2049 131 " + kDigest + " " + kOther + " -4096 1700000000 5",
            "2049 131 " + kDigest + " " + kOther + " 4096 01700000000 5",
            "2049 131 " + kDigest + " " + kOther + " 4096 -0 5",
            "2049 131 " + kDigest + " " + kOther + " 4096 1700000000 1000000000",
            "2049 131 " + kDigest + " " + kOther + " 4096 1700000000 -1",
            "2049 131 " + kDigest + " " + kOther + " 4096 1700000000 05"}) {
        SBackupOrigin read;
        EXPECT_FALSE(SBackupOrigin::parse(text, read)) << text;
    }
}

// A copy is as its job left it only while both its size and its modification time, to the nanosecond, are those its
// origin records; one that records no digest (an earlier version's) records neither, and nothing is known of it.
TEST(ContentsMarks, ACopyIsUnchangedOnlyWithTheSizeAndTimeItsOriginRecords)
{
    struct stat info
    {
    };
    info.st_size = 4096;
    info.st_mtim = {1700000000, 5};
    struct SCase
    {
        char const* what;
        SBackupOrigin origin;
        bool unchanged;
    };
    SCase const cases[] = {
        {"the same", {{1, 2}, kDigest, kDigest, {4096, 1700000000, 5}, {}}, true},
        {"another size", {{1, 2}, kDigest, kDigest, {4095, 1700000000, 5}, {}}, false},
        {"another second", {{1, 2}, kDigest, kDigest, {4096, 1700000001, 5}, {}}, false},
        {"another nanosecond", {{1, 2}, kDigest, kDigest, {4096, 1700000000, 6}, {}}, false},
        {"no digest recorded", {{1, 2}, {}, {}, {}, "0123456789abcdef "}, true},
    };
    for (SCase const& c : cases)
        EXPECT_EQ(c.origin.unchangedIn(info), c.unchanged) << c.what;
}

// Setting a file's contents mark is best effort, but never leaves a mark that says something no longer true: where the
// new one cannot be set (one too large for the file's attributes, here), or there is none to set, the one it carried
// is taken off. Putting a mark back restores the value it had, or takes it off where it had none.
TEST(ContentsMarks, AMarkThatCannotBeSetIsTakenOffAndOnePutBackIsAsItWas)
{
    TempDir dir;
    std::string const file = dir.write("file", "contents");
    nimbral::io::CUniqueFd const fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(fd);
    std::string const before = "whole " + kDigest + " 1 2 3 4";
    auto const markNow = [&] {
        std::string value;
        return thisapp::internal::readMark(fd.get(), thisapp::internal::kContentsMark, value) ? value : "(none)";
    };
    struct SCase
    {
        char const* what;
        std::function<void()> act;
        std::string after;
    };
    using thisapp::internal::kContentsMark;
    SCase const cases[] = {
        {"a mark set", [&] { thisapp::internal::setContentsMark(fd.get(), "rewriting " + kDigest); },
            "rewriting " + kDigest},
        // Larger than any file system keeps in one attribute: the setting is refused, the removal works.
        {"a mark refused", [&] { thisapp::internal::setContentsMark(fd.get(), std::string(70000, 'x')); }, "(none)"},
        {"an empty mark", [&] { thisapp::internal::setContentsMark(fd.get(), {}); }, "(none)"},
        {"a mark put back as it was",
            [&] { EXPECT_EQ(thisapp::internal::restoreMark(fd.get(), kContentsMark, true, before), 0); }, before},
        {"a mark put back to none",
            [&] { EXPECT_EQ(thisapp::internal::restoreMark(fd.get(), kContentsMark, false, before), 0); }, "(none)"},
    };
    for (SCase const& c : cases) {
        ASSERT_EQ(::fsetxattr(fd.get(), kContentsMark, "older text", 10, 0), 0);
        c.act();
        EXPECT_EQ(markNow(), c.after) << c.what;
    }
}

} // namespace
