// A side file's name is told from others by its output's name, its mark and its random tail, also where a long
// output name was cut to make room for them.

#include "thisapp/SideFileName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using thisapp::internal::isSideFileName;
using thisapp::internal::kBackupMark;
using thisapp::internal::kPartialMark;
using thisapp::internal::sideFileName;

TEST(SideFileName, AGivenNameIsKnownAgainWhetherOrNotItWasCut)
{
    // 301 bytes, the cut falling inside a two-byte character.
    std::string accented = "a";
    for (int i = 0; i < 150; ++i)
        accented += "\xC3\xA9";
    for (std::string const& name : {std::string("out.enc"), std::string(300, 'a'), accented}) {
        std::string const side = sideFileName(name, kBackupMark);
        EXPECT_LE(side.size(), 255u);
        EXPECT_TRUE(isSideFileName(side, name, kBackupMark)) << side;
        EXPECT_FALSE(isSideFileName(side, name, kPartialMark)) << side;
    }
}

TEST(SideFileName, NamesThatOnlyLookAlikeAreNotSideNames)
{
    std::string const longName = std::string(300, 'a');
    struct SCase
    {
        char const* what;
        std::string candidate;
        std::string name;
    };
    SCase const cases[] = {
        {"a tail too short", "out.quorvane-backup-abcdEFG", "out"},
        {"a tail too long", "out.quorvane-backup-abcdEFGHI", "out"},
        {"a tail not of letters and digits", "out.quorvane-backup-abcd-FGH", "out"},
        {"another output's", "outer.quorvane-backup-abcdEFGH", "out"},
        {"a shorter output's", "ou.quorvane-backup-abcdEFGH", "out"},
        {"a long name cut where it was not too long", std::string(100, 'a') + ".quorvane-backup-abcdEFGH", longName},
        {"the mark alone", ".quorvane-backup-", "out"},
        {"another long output's that begins alike", sideFileName(std::string(234, 'n') + "-1", kBackupMark),
            std::string(234, 'n') + "-2"},
    };
    for (SCase const& c : cases)
        EXPECT_FALSE(isSideFileName(c.candidate, c.name, kBackupMark)) << c.what;
}

} // namespace
