// The stored texts of the contents mark and of a backup copy's origin: a text counts only where it is exactly what a
// job writes.
#include "thisapp/ContentsMarks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using thisapp::internal::SBackupOrigin;
using thisapp::internal::SContentsMark;

constexpr char kToken[] = "0123456789abcdef";

TEST(ContentsMarks, OnlyTheTextAJobWritesIsAMark)
{
    SContentsMark whole;
    whole.state = SContentsMark::EState::Whole;
    whole.token = kToken;
    whole.sequence = 7;
    whole.file = {2049, 131};
    SContentsMark rewriting = whole;
    rewriting.state = SContentsMark::EState::Rewriting;
    rewriting.copyFolder = {2049, 2};
    // The copy's folder by its path too, which may hold blanks; an earlier version's mark has none.
    SContentsMark reachable = rewriting;
    reachable.copyFolderPath = "/home/a user/two  blanks";
    ASSERT_EQ(whole.text(), "whole 0123456789abcdef 7 2049 131");
    ASSERT_EQ(rewriting.text(), "rewriting 0123456789abcdef 7 2049 131 2049 2");
    ASSERT_EQ(reachable.text(), "rewriting 0123456789abcdef 7 2049 131 2049 2 /home/a user/two  blanks");
    for (SContentsMark const& written : {whole, rewriting, reachable}) {
        SContentsMark read;
        ASSERT_TRUE(SContentsMark::parse(written.text(), read)) << written.text();
        EXPECT_EQ(read.text(), written.text());
        EXPECT_EQ(read.sequence, 7u);
        EXPECT_EQ(read.copyFolderPath, written.copyFolderPath);
    }

    struct SCase
    {
        char const* what;
        std::string text;
    };
    SCase const refused[] = {
        {"empty", ""},
        {"a blank before", " whole 0123456789abcdef 7 2049 131"},
        {"two blanks between", "whole  0123456789abcdef 7 2049 131"},
        {"a tab between", "whole\t0123456789abcdef 7 2049 131"},
        {"a blank after", "whole 0123456789abcdef 7 2049 131 "},
        {"more after", "whole 0123456789abcdef 7 2049 131 9"},
        {"a sign", "whole 0123456789abcdef +7 2049 131"},
        {"a negative number", "whole 0123456789abcdef 7 -2049 131"},
        {"a leading zero", "whole 0123456789abcdef 7 2049 0131"},
        {"a number too large", "whole 0123456789abcdef 18446744073709551616 2049 131"},
        {"a short token", "whole 0123456789abcde 7 2049 131"},
        {"a run-on token", "whole 0123456789abcdef0 7 2049 131"},
        {"capital letters in the token", "whole 0123456789ABCDEF 7 2049 131"},
        {"an earlier version's, without a number", "whole 0123456789abcdef 2049 131"},
        {"an earlier version's, with a path", "rewriting 0123456789abcdef /elsewhere/x"},
        {"rewriting without the copy's folder", "rewriting 0123456789abcdef 7 2049 131"},
        {"whole with a folder", "whole 0123456789abcdef 7 2049 131 2049 2"},
        {"whole with a folder and a path", "whole 0123456789abcdef 7 2049 131 2049 2 /home"},
        {"a blank after the copy's folder", "rewriting 0123456789abcdef 7 2049 131 2049 2 "},
        {"a relative path", "rewriting 0123456789abcdef 7 2049 131 2049 2 home"},
        {"a path cut by a nul", std::string("rewriting 0123456789abcdef 7 2049 131 2049 2 /a\0b", 49)},
        {"another word", "written 0123456789abcdef 7 2049 131"},
    };
    for (SCase const& c : refused) {
        SContentsMark read = whole;
        EXPECT_FALSE(SContentsMark::parse(c.text, read)) << c.what;
        EXPECT_EQ(read.text(), whole.text()) << c.what << ": a refused text changed the mark";
    }
}

TEST(ContentsMarks, OnlyTheOriginAJobWritesIsAnOrigin)
{
    for (std::string const& before : {std::string(), std::string("whole 0123456789abcdef 7 2049 131"),
             std::string("anything at all, even  blanks ")}) {
        SBackupOrigin const written{{2049, 131}, kToken, before};
        SBackupOrigin read;
        ASSERT_TRUE(SBackupOrigin::parse(written.text(), read)) << written.text();
        EXPECT_EQ(read.text(), written.text());
        EXPECT_EQ(read.before, before);
    }
    for (std::string const& text :
        {std::string("2049 131 0123456789abcdef"), std::string(" 2049 131 0123456789abcdef "),
            std::string("2049  131 0123456789abcdef "), std::string("+2049 131 0123456789abcdef "),
            std::string("2049 0131 0123456789abcdef "), std::string("2049 131 0123456789abcdef0 "),
            std::string("2049 131 0123456789abcde "), std::string("2049 131x 0123456789abcdef ")}) {
        SBackupOrigin read;
        EXPECT_FALSE(SBackupOrigin::parse(text, read)) << text;
    }
}

} // namespace
