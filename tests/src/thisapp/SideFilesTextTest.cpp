// What the user is told of the backup copies and partial outputs beside an output, in the English the log and
// qv-bench print.

#include "thisapp/SideFilesText.h"
#include "thisapp/SizeText.h"

#include "ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using thisapp::SSideFile;
using thisapp::SSideFiles;

// 2001-09-09 01:46:40 UTC.
constexpr std::time_t kMade = 1000000000;

// Joins the English of each sentence that sideFilesSentences gives for found, each ended by "\n".
// A case's expected text is therefore its sentences in the order they are told, and no sentences
// at all give "", as the "nothing" case expects.
std::string told(SSideFiles const& found)
{
    std::string text;
    for (thisapp::SNoticeSentence const& sentence : thisapp::sideFilesSentences(found))
        text += thisapp::englishSentence(sentence) + "\n";
    return text;
}

// writtenWhole: every backup is known as older (a job has written the output whole since).
SSideFiles sideFiles(
    bool outputExisted, bool writtenWhole, std::vector<SSideFile> backups, std::vector<SSideFile> partials = {})
{
    // Builds the SSideFiles that a case is told from. backups and partials are taken by value, so
    // the loop below and the moves change only this call's own copies, never the named files the
    // cases reuse.
    SSideFiles found;
    found.outputExisted = outputExisted;
    // With writtenWhole set, every backup becomes Older, even one that ofKind gave another kind.
    // The "both once a job wrote the output whole" case turns OfIncompleteOutput and
    // CopyOfIncomplete into two Older sentences this way. Otherwise each backup keeps the kind it
    // came with.
    for (SSideFile& backup : backups)
        backup.kind = writtenWhole ? thisapp::EBackupKind::Older : backup.kind;
    found.backups = std::move(backups);
    found.partials = std::move(partials);
    return found;
}

// found, the output said to be incomplete with its old contents in another folder.
SSideFiles incompleteElsewhere(SSideFiles found)
{
    // found arrives by value, so the flag is set on a copy that the case then holds.
    found.incompleteElsewhere = true;
    return found;
}

// file told as kind.
SSideFile ofKind(SSideFile file, thisapp::EBackupKind kind)
{
    // file is a copy too, so small and large keep their own kind for the cases that use them
    // unchanged.
    file.kind = kind;
    return file;
}

TEST(SideFilesText, EachBackupIsToldWithItsSizeAndTimeAndTheAdviceSuitsWhatFollowedIt)
{
    // "UTC0" makes the made and changed times print in UTC, so kMade shows as 01:46:40 and kMade +
    // 3600 as 02:46:40. Under any other zone the expected strings below would not match.
    qvtest::ScopedTimeZone const utc("UTC0");
    // The size is written unit by unit: 300000000 = 286 × 1048576 + 104 × 1024 + 768, which is
    // "286MB 104KB 768B" in the expected sentences.
    SSideFile const small{"/d/out.quorvane-backup-AAAAAAAA", 300000000, kMade};
    // 677000000 = 645 × 1048576 + 652 × 1024 + 832, hence "645MB 652KB 832B". It is made one hour
    // after small, so the two sentences differ in time as well as in name and size.
    SSideFile const large{"/d/out.quorvane-backup-BBBBBBBB", 677000000, kMade + 3600};
    // It has five bytes and kMade, yet partialLeft tells neither its size nor its time, only its
    // name.
    SSideFile const partial{"/d/out.quorvane-partial-CCCCCCCC", 5, kMade};
    // This is the sentence that a backup of the kind small comes with gets while an output stands
    // at the name. Where no output exists, the same backup is told as holding what "a file by the
    // output file's name" held.
    std::string const smallHeld
        = "/d/out.quorvane-backup-AAAAAAAA (286MB 104KB 768B, made 2001-09-09 01:46:40) holds what the "
          "output file held before a job that did not finish.\n";
    std::string const largeHeld
        = "/d/out.quorvane-backup-BBBBBBBB (645MB 652KB 832B, made 2001-09-09 02:46:40) holds what the "
          "output file held before a job that did not finish.\n";
    // Older copies of both, to mix with backups that are still offered back.
    SSideFile const olderSmall = ofKind(small, thisapp::EBackupKind::Older);
    SSideFile const olderLarge = ofKind(large, thisapp::EBackupKind::Older);
    std::string const smallOlder
        = "/d/out.quorvane-backup-AAAAAAAA (286MB 104KB 768B, made 2001-09-09 01:46:40) holds older "
          "contents than a job that finished has since written to the output file, and may "
          "be deleted.\n";
    std::string const largeOlder
        = "/d/out.quorvane-backup-BBBBBBBB (645MB 652KB 832B, made 2001-09-09 02:46:40) holds older "
          "contents than a job that finished has since written to the output file, and may "
          "be deleted.\n";
    // Kinds for two kills in a row: small becomes the backup of the output's last whole contents,
    // and large becomes the later job's copy of the incomplete output.
    SSideFile const ofIncomplete = ofKind(small, thisapp::EBackupKind::OfIncompleteOutput);
    SSideFile const copyOfIncomplete = ofKind(large, thisapp::EBackupKind::CopyOfIncomplete);
    std::string const copied
        = "/d/out.quorvane-backup-BBBBBBBB (645MB 652KB 832B, made 2001-09-09 02:46:40) is a copy of the "
          "incomplete output file, made by a later job that did not finish either: it does not "
          "hold the old contents.\n";
    std::string const largeOfAnother
        = "/d/out.quorvane-backup-BBBBBBBB (645MB 652KB 832B, made 2001-09-09 02:46:40) holds what another file, then "
          "at the output file's name, held before a job wrote over it; it is not a copy of the output file now at "
          "that name.\n";
    std::string const smallSomeOld
        = "/d/out.quorvane-backup-AAAAAAAA (286MB 104KB 768B, made 2001-09-09 01:46:40) holds what the output file "
          "held at some time before a job wrote over it; it is not known to hold its last whole contents.\n";
    // Unlike the other sentences, this one puts "changed" before the time, since the time it tells
    // is the change.
    std::string const largeChanged
        = "/d/out.quorvane-backup-BBBBBBBB (645MB 652KB 832B, changed 2001-09-09 02:46:40) was changed after a job "
          "made it as a backup copy of the output file: what it holds now is not known.\n";
    // Partial outputs get no size or time. With several, their names are joined by ", " in this
    // one sentence, as the "two partial outputs" case shows.
    std::string const partialLeft = "A job that did not finish left /d/out.quorvane-partial-CCCCCCCC beside the "
                                    "output file: delete it once no job is writing it.\n";
    // One row per situation: the name a failure is reported under, the side files found, and the
    // whole text expected.
    struct SCase
    {
        char const* what;
        SSideFiles found;
        std::string told;
    };
    // Across the cases the text keeps one order. First comes the incomplete-output notice, then
    // the backups offered back, then one advice sentence for them ("Copy it" for one, "Copy the
    // one you want" for two or more). After that come OfAnotherFile, SomeOldContents,
    // ChangedSinceMade, CopyOfIncomplete and Older backups, and partial outputs come last. A
    // backup passed twice is told twice.
    SCase const cases[] = {
        {"nothing", sideFiles(true, false, {}), ""},
        {"one backup before a job", sideFiles(true, false, {small}),
            smallHeld
                + "Copy it back over the output file to restore those contents, then delete it; or just delete it.\n"},
        {"backups of different sizes", sideFiles(true, false, {small, large}),
            smallHeld + largeHeld
                + "Copy the one you want back over the output file to restore its contents, then delete them; or just "
                  "delete them.\n"},
        {"one backup after a job wrote the output whole", sideFiles(true, true, {small}), smallOlder},
        {"backups after a job wrote the output whole", sideFiles(true, true, {small, large}), smallOlder + largeOlder},
        // Only the one a later killed job left is offered back; the other one is older than the output either way.
        {"an older backup and a later one", sideFiles(true, false, {olderSmall, large}),
            largeHeld
                + "Copy it back over the output file to restore those contents, then delete it; or just delete it.\n"
                + smallOlder},
        {"an older backup and two later ones", sideFiles(true, false, {small, olderLarge, small}),
            smallHeld + smallHeld
                + "Copy the one you want back over the output file to restore its contents, then delete them; or just "
                  "delete them.\n"
                + largeOlder},
        {"an older backup where no output is now", sideFiles(false, false, {olderLarge, small}, {partial}),
            "/d/out.quorvane-backup-AAAAAAAA (286MB 104KB 768B, made 2001-09-09 01:46:40) holds what a file by the "
            "output file's "
            "name held before a job that did not finish.\n"
            "Copy it to that name to restore the file, or delete it.\n"
                + largeOlder + partialLeft},
        // Two kills in a row: the first one's copy is the way back, the second one's a copy of the incomplete output.
        {"a backup of an incomplete output and a copy of it", sideFiles(true, false, {ofIncomplete, copyOfIncomplete}),
            "The output file is incomplete: a job that did not finish was writing over it. Its old contents are in "
            "/d/out.quorvane-backup-AAAAAAAA (286MB 104KB 768B, made 2001-09-09 01:46:40).\n"
            "Copy it back over the output file to restore those contents, then delete it; or just delete it.\n"
                + copied},
        {"both once a job wrote the output whole", sideFiles(true, true, {ofIncomplete, copyOfIncomplete}),
            smallOlder + largeOlder},
        // The file it was made of was moved away and another one stands at the name: never offered back over it.
        {"a backup of another file beside one to restore",
            sideFiles(true, false, {ofKind(large, thisapp::EBackupKind::OfAnotherFile), small}),
            smallHeld
                + "Copy it back over the output file to restore those contents, then delete it; or just delete it.\n"
                + largeOfAnother},
        // What a copy is, with no advice either way: none follows it, and it stands after those worth keeping.
        {"a copy of earlier contents beside one to restore",
            sideFiles(true, false, {ofKind(small, thisapp::EBackupKind::SomeOldContents), large}),
            largeHeld
                + "Copy it back over the output file to restore those contents, then delete it; or just delete it.\n"
                + smallSomeOld},
        {"a copy of earlier contents alone",
            sideFiles(true, false, {ofKind(small, thisapp::EBackupKind::SomeOldContents)}), smallSomeOld},
        // Changed by hand since: neither offered back nor called deletable, and no advice follows it.
        {"a copy changed since it was made, beside one to restore",
            sideFiles(true, false, {ofKind(large, thisapp::EBackupKind::ChangedSinceMade), small}),
            smallHeld
                + "Copy it back over the output file to restore those contents, then delete it; or just delete it.\n"
                + largeChanged},
        {"a copy changed since it was made alone",
            sideFiles(true, false, {ofKind(large, thisapp::EBackupKind::ChangedSinceMade)}), largeChanged},
        // Those worth keeping first, what may be done with them right after, those that may be deleted last.
        {"one backup of each kind, in the order of their names",
            sideFiles(true, false,
                {ofKind(large, thisapp::EBackupKind::Older), ofKind(small, thisapp::EBackupKind::CopyOfIncomplete),
                    ofKind(large, thisapp::EBackupKind::OfAnotherFile), large,
                    ofKind(large, thisapp::EBackupKind::ChangedSinceMade),
                    ofKind(small, thisapp::EBackupKind::SomeOldContents),
                    ofKind(small, thisapp::EBackupKind::OfIncompleteOutput)}),
            "The output file is incomplete: a job that did not finish was writing over it. Its old contents are in "
            "/d/out.quorvane-backup-AAAAAAAA (286MB 104KB 768B, made 2001-09-09 01:46:40).\n"
                + largeHeld
                + "Copy the one you want back over the output file to restore its contents, then delete them; or just "
                  "delete them.\n"
                + largeOfAnother + smallSomeOld + largeChanged
                + "/d/out.quorvane-backup-AAAAAAAA (286MB 104KB 768B, made 2001-09-09 01:46:40) is a copy of the "
                  "incomplete output file, made by a later job that did not finish either: it does not hold the old "
                  "contents.\n"
                + largeOlder},
        {"an output incomplete through a name in another folder", incompleteElsewhere(sideFiles(true, false, {small})),
            "The output file is incomplete: a job that did not finish was writing over it through another of its "
            "names, in another folder. Its old contents are in a backup copy beside that name.\n"
                + smallHeld
                + "Copy it back over the output file to restore those contents, then delete it; or just delete it.\n"},
        {"a partial output only", sideFiles(true, false, {}, {partial}), partialLeft},
        {"two partial outputs", sideFiles(false, false, {}, {partial, partial}),
            "A job that did not finish left /d/out.quorvane-partial-CCCCCCCC, /d/out.quorvane-partial-CCCCCCCC "
            "beside the output file: delete it once no job is writing it.\n"},
        {"a backup and a partial output", sideFiles(true, false, {small}, {partial}),
            smallHeld
                + "Copy it back over the output file to restore those contents, then delete it; or just delete it.\n"
                + partialLeft},
        {"one backup where no output existed", sideFiles(false, false, {small}),
            "/d/out.quorvane-backup-AAAAAAAA (286MB 104KB 768B, made 2001-09-09 01:46:40) holds what a file by the "
            "output file's "
            "name held before a job that did not finish.\n"
            "Copy it to that name to restore the file, or delete it.\n"},
        {"backups where no output existed", sideFiles(false, false, {small, large}),
            "/d/out.quorvane-backup-AAAAAAAA (286MB 104KB 768B, made 2001-09-09 01:46:40) holds what a file by the "
            "output file's "
            "name held before a job that did not finish.\n"
            "/d/out.quorvane-backup-BBBBBBBB (645MB 652KB 832B, made 2001-09-09 02:46:40) holds what a file by the "
            "output file's "
            "name held before a job that did not finish.\n"
            "Copy the one you want to that name to restore the file, or delete them.\n"},
    };
    // c.what names the failing row, since every row runs inside this one test.
    for (SCase const& c : cases)
        EXPECT_EQ(told(c.found), c.told) << c.what;
}

// The log and qv-bench write a backup's size as the window does.
TEST(SideFilesText, SizesAreWrittenAsEverywhereElse)
{
    // Three sizes are checked. 0 is the smallest, 1536 is what sizeText writes as "1KB 512B", and
    // 2^42 lies past the gigabyte unit, which sizeText leaves as "4096GB 0MB 0KB 0B".
    for (std::uint64_t const bytes : {std::uint64_t{0}, std::uint64_t{1536}, std::uint64_t{1} << 42}) {
        // The Size value carries only its byte count here, and englishValue must turn it into
        // exactly sizeText's text.
        thisapp::SNoticeValue size;
        size.kind = thisapp::SNoticeValue::EKind::Size;
        size.bytes = bytes;
        EXPECT_EQ(thisapp::englishValue(size), thisapp::sizeText(bytes)) << bytes;
    }
}

// A path may hold a percent sign and a digit: it is filled in as it is, never taken for a placeholder.
TEST(SideFilesText, PlaceholdersAreFilledInOnePass)
{
    // The inserted path holds "%2", yet it stays as it is while the template's own %2 takes "5B".
    // Replacing %1 first and then %2 over the result would instead put "5B" into the path.
    EXPECT_EQ(thisapp::fillPlaceholders("%1 (%2)", {"/d/100%2", "5B"}), "/d/100%2 (5B)");
    // A "%" followed by a space is no placeholder and stays. %3, with only one value given, is
    // left as written rather than emptied.
    EXPECT_EQ(thisapp::fillPlaceholders("100% of %1, %3", {"a"}), "100% of a, %3");
}

} // namespace
