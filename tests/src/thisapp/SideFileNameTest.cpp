// A side file's name is told from others by its output's name, its mark and its random tail, also where a long
// output name was cut to make room for them.

#include "thisapp/SideFileName.h"
#include "DrawnSideName.h"
#include "thisapp/ContentsMarks.h"

#include "ForkedChild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using thisapp::internal::isSideFileName;
using thisapp::internal::kBackupMark;
using thisapp::internal::kPartialMark;

TEST(SideFileName, AGivenNameIsKnownAgainWhetherOrNotItWasCut)
{
    // 301 bytes of two-byte characters after one letter: cut, here on the first byte of a character (every byte a cut
    // may fall on is in ACutNameKeepsWholeCharacters).
    std::string accented = "a";
    for (int i = 0; i < 150; ++i)
        accented += "\xC3\xA9";
    for (std::string const& name : {std::string("out.enc"), std::string(300, 'a'), accented}) {
        std::string const side = qvtest::drawnSideName(name, kBackupMark);
        EXPECT_LE(side.size(), 255u);
        EXPECT_TRUE(isSideFileName(side, name, kBackupMark)) << side;
        EXPECT_FALSE(isSideFileName(side, name, kPartialMark)) << side;
    }
}

// Whether text is well-formed UTF-8: every lead byte followed by as many continuation bytes as it announces.
bool isWholeUtf8(std::string const& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto const lead = static_cast<unsigned char>(text[i]);
        std::size_t const length = lead < 0x80 ? 1
            : (lead & 0xE0) == 0xC0            ? 2
            : (lead & 0xF0) == 0xE0            ? 3
            : (lead & 0xF8) == 0xF0            ? 4
                                               : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

TEST(SideFileName, ACutNameKeepsWholeCharacters)
{
    // Characters of two, three and four bytes after zero to three ASCII letters: for each mark, the place where a
    // long name is cut falls on every byte of a character once, its first byte included.
    char const* const characters[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    for (char const* mark : {kPartialMark, kBackupMark}) {
        for (char const* character : characters) {
            for (std::size_t letters = 0; letters < 4; ++letters) {
                std::string name(letters, 'a');
                while (name.size() < 400)
                    name += character;
                std::string const side = qvtest::drawnSideName(name, mark);
                std::string const kept = side.substr(0, side.find('~'));
                SCOPED_TRACE(testing::Message() << "mark " << mark << ", " << std::strlen(character)
                                                << "-byte characters after " << letters << " letters");
                EXPECT_TRUE(isWholeUtf8(side)) << side;
                EXPECT_LE(side.size(), 255u);
                EXPECT_TRUE(isSideFileName(side, name, mark)) << side;
                // Only the character the cut fell into is left out: the name's start takes all the room that the
                // mark, the 8 random letters and "~" with 16 digest digits leave.
                std::size_t const room = 255 - std::strlen(mark) - 8 - 17;
                EXPECT_EQ(name.compare(0, kept.size(), kept), 0);
                EXPECT_GT(kept.size() + std::strlen(character), room);
            }
        }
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
        {"another long output's that begins alike", qvtest::drawnSideName(std::string(234, 'n') + "-1", kBackupMark),
            std::string(234, 'n') + "-2"},
    };
    for (SCase const& c : cases)
        EXPECT_FALSE(isSideFileName(c.candidate, c.name, kBackupMark)) << c.what;
}

// Every side name is drawn from the system when it is made: processes forked from one that has drawn already (a job
// started by a forked helper, two jobs of one forked server) draw others.
TEST(SideFileName, ForkedProcessesDrawOtherNames)
{
    auto const draw = [] { return qvtest::drawnSideName("out", kBackupMark); };
    std::string const parent = draw();
    qvtest::SChildAnswer const first = qvtest::runInChild(draw);
    qvtest::SChildAnswer const second = qvtest::runInChild(draw);
    ASSERT_TRUE(first.finished && second.finished);
    EXPECT_NE(first.text, second.text) << parent;
    EXPECT_NE(first.text, draw());
}

} // namespace
