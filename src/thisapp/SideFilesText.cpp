#include "thisapp/SideFilesText.h"

#include "thisapp/SizeText.h"

#include <QtGlobal>

#include <algorithm>

namespace thisapp {

namespace {

// The singular and the plural of what follows the backups' descriptions. A copy put back over the output stays until it
// is deleted, and the output is told as incomplete while the copy of its contents from before stands: the advice
// says the whole way.
struct SAdvice
{
    char const* one;
    char const* many;
};

constexpr SAdvice kRestoreOutput{
    QT_TRANSLATE_NOOP("SideFilesText",
        "Copy it back over the output file to restore those contents, then delete it; or just delete it."),
    QT_TRANSLATE_NOOP("SideFilesText",
        "Copy the one you want back over the output file to restore its contents, then delete them; or just delete "
        "them."),
};
constexpr SAdvice kRestoreName{
    QT_TRANSLATE_NOOP("SideFilesText", "Copy it to that name to restore the file, or delete it."),
    QT_TRANSLATE_NOOP("SideFilesText", "Copy the one you want to that name to restore the file, or delete them."),
};
SNoticeValue textValue(std::string text)
{
    SNoticeValue value;
    value.text = std::move(text);
    return value;
}

SNoticeValue sizeValue(std::uint64_t bytes)
{
    SNoticeValue value;
    value.kind = SNoticeValue::EKind::Size;
    value.bytes = bytes;
    return value;
}

SNoticeValue timeValue(std::time_t time)
{
    SNoticeValue value;
    value.kind = SNoticeValue::EKind::Time;
    value.time = time;
    return value;
}

std::vector<SNoticeValue> backupValues(SSideFile const& backup)
{
    return {textValue(backup.path), sizeValue(backup.bytes), timeValue(backup.modified)};
}

// Old contents of the output are spoken of only where a file stood at it: a copy beside a name that holds no file
// is what a file by that name held. Where the output is known to be incomplete (a job was overwriting it when it
// ended), that is said first: the copy is then the way back to whole contents.
SNoticeSentence backupSentence(SSideFile const& backup, bool outputExisted)
{
    char const* const source = backup.kind == EBackupKind::OfIncompleteOutput
        ? QT_TRANSLATE_NOOP("SideFilesText",
            "The output file is incomplete: a job that did not finish was writing over it. Its old contents are in "
            "%1 (%2, made %3).")
        : outputExisted
        ? QT_TRANSLATE_NOOP(
            "SideFilesText", "%1 (%2, made %3) holds what the output file held before a job that did not finish.")
        : QT_TRANSLATE_NOOP("SideFilesText",
            "%1 (%2, made %3) holds what a file by the output file's name held before a job that did not finish.");
    return {source, backupValues(backup)};
}

// A later job copied the output while it was incomplete, and did not finish either: its copy is never offered back
// as the old contents, nor called deletable, as no job that finished wrote over it.
SNoticeSentence copyOfIncompleteSentence(SSideFile const& backup)
{
    return {QT_TRANSLATE_NOOP("SideFilesText",
                "%1 (%2, made %3) is a copy of the incomplete output file, made by a later job that did not finish "
                "either: it does not hold the old contents."),
        backupValues(backup)};
}

// The file the copy was made of no longer stands at the output's name, and cannot be reached from it: the copy is
// told as what it is, never offered back over the file now at that name.
SNoticeSentence ofAnotherFileSentence(SSideFile const& backup)
{
    return {QT_TRANSLATE_NOOP("SideFilesText",
                "%1 (%2, made %3) holds what another file, then at the output file's name, held before a job wrote "
                "over it; it is not a copy of the output file now at that name."),
        backupValues(backup)};
}

// Neither the output's last whole contents nor contents that a job which finished wrote over: what the copy is, with
// no advice either way.
SNoticeSentence someOldContentsSentence(SSideFile const& backup)
{
    return {QT_TRANSLATE_NOOP("SideFilesText",
                "%1 (%2, made %3) holds what the output file held at some time before a job wrote over it; it is not "
                "known to hold its last whole contents."),
        backupValues(backup)};
}

// Its size or modification time are not those the job left it with: what it holds is not known, and it may hold bytes
// found nowhere else. Told with no advice either way; its time is that of the change.
SNoticeSentence changedSinceMadeSentence(SSideFile const& backup)
{
    return {QT_TRANSLATE_NOOP("SideFilesText",
                "%1 (%2, changed %3) was changed after a job made it as a backup copy of the output file: what it "
                "holds now is not known."),
        backupValues(backup)};
}

// A copy back over an output that a job has since written whole would undo that job's result: such a backup is told
// as older contents, in a sentence of its own, never with the restore advice.
SNoticeSentence olderBackupSentence(SSideFile const& backup)
{
    return {QT_TRANSLATE_NOOP("SideFilesText",
                "%1 (%2, made %3) holds older contents than a job that finished has since written to the output "
                "file, and may be deleted."),
        backupValues(backup)};
}

// Where each kind stands in the order the kinds are told in, the one list of it: those worth keeping first (what the
// output held, that it is incomplete first, with what may be done with them; then what another file held), those
// that may be deleted last, so that no word to delete stands between two copies to keep. Every kind has its place:
// the switch names each one, and the compiler names one left out (-Wswitch).
int toldRank(EBackupKind kind)
{
    switch (kind) {
    case EBackupKind::OfIncompleteOutput:
        return 0;
    case EBackupKind::Restorable:
        return 1;
    case EBackupKind::OfAnotherFile:
        return 2;
    case EBackupKind::SomeOldContents:
        return 3;
    case EBackupKind::ChangedSinceMade:
        return 4;
    case EBackupKind::CopyOfIncomplete:
        return 5;
    case EBackupKind::Older:
        return 6;
    }
    return 7;
}

SNoticeSentence sentenceOf(SSideFile const& backup, bool outputExisted)
{
    switch (backup.kind) {
    case EBackupKind::CopyOfIncomplete:
        return copyOfIncompleteSentence(backup);
    case EBackupKind::OfAnotherFile:
        return ofAnotherFileSentence(backup);
    case EBackupKind::SomeOldContents:
        return someOldContentsSentence(backup);
    case EBackupKind::ChangedSinceMade:
        return changedSinceMadeSentence(backup);
    case EBackupKind::Older:
        return olderBackupSentence(backup);
    case EBackupKind::Restorable:
    case EBackupKind::OfIncompleteOutput:
        break;
    }
    return backupSentence(backup, outputExisted);
}

// The copies that may be copied back over the output: what it held before, incomplete or not.
bool restorable(EBackupKind kind)
{
    return kind == EBackupKind::Restorable || kind == EBackupKind::OfIncompleteOutput;
}

std::string joinedPaths(std::vector<SSideFile> const& files)
{
    std::string joined;
    for (SSideFile const& file : files)
        joined += (joined.empty() ? "" : ", ") + file.path;
    return joined;
}

} // namespace

std::vector<SNoticeSentence> sideFilesSentences(SSideFiles const& found)
{
    std::vector<SNoticeSentence> sentences;
    if (found.incompleteElsewhere) {
        sentences.push_back({QT_TRANSLATE_NOOP("SideFilesText",
                                 "The output file is incomplete: a job that did not finish was writing over it through "
                                 "another of its names, in another folder. Its old contents are in a backup copy "
                                 "beside that name."),
            {}});
    }
    std::vector<SSideFile> backups = found.backups;
    std::stable_sort(backups.begin(), backups.end(),
        [](SSideFile const& a, SSideFile const& b) { return toldRank(a.kind) < toldRank(b.kind); });
    auto const restorables = std::count_if(
        backups.begin(), backups.end(), [](SSideFile const& backup) { return restorable(backup.kind); });
    for (std::size_t i = 0; i < backups.size(); ++i) {
        sentences.push_back(sentenceOf(backups[i], found.outputExisted));
        // What may be done with the copies that hold what the output held follows the last of them.
        if (restorable(backups[i].kind) && (i + 1 == backups.size() || !restorable(backups[i + 1].kind))) {
            SAdvice const& advice = found.outputExisted ? kRestoreOutput : kRestoreName;
            sentences.push_back({restorables == 1 ? advice.one : advice.many, {}});
        }
    }
    for (SSideFile const& copy : found.outputCopies) {
        sentences.push_back({QT_TRANSLATE_NOOP("SideFilesText",
                                 "%1 holds a second copy of what this job wrote to the output file, and could not be "
                                 "removed: delete it."),
            {textValue(copy.path)}});
    }
    if (!found.partials.empty()) {
        sentences.push_back({QT_TRANSLATE_NOOP("SideFilesText",
                                 "A job that did not finish left %1 beside the output file: delete it once no job is "
                                 "writing it."),
            {textValue(joinedPaths(found.partials))}});
    }
    return sentences;
}

std::string fillPlaceholders(std::string const& text, std::vector<std::string> const& values)
{
    std::string filled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t const index
            = i + 1 < text.size() && text[i] == '%' ? std::size_t(text[i + 1] - '1') : values.size();
        if (index < values.size()) {
            filled += values[index];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

std::string englishValue(SNoticeValue const& value)
{
    switch (value.kind) {
    case SNoticeValue::EKind::Size:
        return sizeText(value.bytes);
    case SNoticeValue::EKind::Time: {
        std::tm local{};
        char text[32] = "";
        if (::localtime_r(&value.time, &local) != nullptr)
            std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        return text;
    }
    case SNoticeValue::EKind::Text:
        break;
    }
    return value.text;
}

std::string englishSentence(SNoticeSentence const& sentence)
{
    std::vector<std::string> values;
    for (SNoticeValue const& value : sentence.values)
        values.push_back(englishValue(value));
    return fillPlaceholders(sentence.source, values);
}

} // namespace thisapp
