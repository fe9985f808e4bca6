#include "thisapp/SideFilesText.h"

#include <QtGlobal>

#include <cstdio>

namespace thisapp {

namespace {

struct SUnit
{
    double scale;
    char const* text;
};

constexpr SUnit kUnits[] = {
    {1e3, QT_TRANSLATE_NOOP("SideFilesText", "%1 kB")},
    {1e6, QT_TRANSLATE_NOOP("SideFilesText", "%1 MB")},
    {1e9, QT_TRANSLATE_NOOP("SideFilesText", "%1 GB")},
    {1e12, QT_TRANSLATE_NOOP("SideFilesText", "%1 TB")},
};

// The singular and the plural of what follows the backups' descriptions.
struct SAdvice
{
    char const* one;
    char const* many;
};

constexpr SAdvice kRestoreOutput{
    QT_TRANSLATE_NOOP("SideFilesText", "Copy it back over the output file to restore those contents, or delete it."),
    QT_TRANSLATE_NOOP(
        "SideFilesText", "Copy the one you want back over the output file to restore its contents, or delete them."),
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

// Old contents of the output are spoken of only where a file stood at it: a copy beside a name that holds no file
// is what a file by that name held.
SNoticeSentence backupSentence(SSideFile const& backup, bool outputExisted)
{
    char const* const source = outputExisted
        ? QT_TRANSLATE_NOOP(
            "SideFilesText", "%1 (%2, made %3) holds what the output file held before a job that did not finish.")
        : QT_TRANSLATE_NOOP("SideFilesText",
            "%1 (%2, made %3) holds what a file by the output file's name held before a job that did not finish.");
    return {source, {textValue(backup.path), sizeValue(backup.bytes), timeValue(backup.modified)}};
}

// A copy back over an output that a job has since written whole would undo that job's result: such a backup is told
// as older contents, in a sentence of its own, never with the restore advice.
SNoticeSentence olderBackupSentence(SSideFile const& backup)
{
    return {QT_TRANSLATE_NOOP("SideFilesText",
                "%1 (%2, made %3) holds older contents than a job that finished has since written to the output "
                "file, and may be deleted."),
        {textValue(backup.path), sizeValue(backup.bytes), timeValue(backup.modified)}};
}

std::string joinedPaths(std::vector<SSideFile> const& files)
{
    std::string joined;
    for (SSideFile const& file : files)
        joined += (joined.empty() ? "" : ", ") + file.path;
    return joined;
}

std::string formatted(char const* format, double figure, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, format, decimals, figure);
    return text;
}

} // namespace

SReadableSize readableSize(std::uint64_t bytes)
{
    if (bytes < 1000)
        return {double(bytes), 0,
            bytes == 1 ? QT_TRANSLATE_NOOP("SideFilesText", "%1 byte")
                       : QT_TRANSLATE_NOOP("SideFilesText", "%1 bytes")};
    SReadableSize size;
    for (SUnit const& unit : kUnits) {
        double const figure = double(bytes) / unit.scale;
        int const decimals = figure < 9.95 ? 1 : 0;
        size = {figure, decimals, unit.text};
        // A figure that would read 1000 once rounded is told in the next unit.
        if (figure < 999.5)
            break;
    }
    return size;
}

std::vector<SNoticeSentence> sideFilesSentences(SSideFiles const& found)
{
    std::vector<SNoticeSentence> sentences;
    // The ones that may be copied back first, with what may be done with them; then each older one.
    std::size_t restorable = 0;
    for (SSideFile const& backup : found.backups) {
        if (!backup.older) {
            sentences.push_back(backupSentence(backup, found.outputExisted));
            ++restorable;
        }
    }
    if (restorable > 0) {
        SAdvice const& advice = found.outputExisted ? kRestoreOutput : kRestoreName;
        sentences.push_back({restorable == 1 ? advice.one : advice.many, {}});
    }
    for (SSideFile const& backup : found.backups) {
        if (backup.older)
            sentences.push_back(olderBackupSentence(backup));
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
    case SNoticeValue::EKind::Size: {
        SReadableSize const size = readableSize(value.bytes);
        return fillPlaceholders(size.unit, {formatted("%.*f", size.figure, size.decimals)});
    }
    case SNoticeValue::EKind::Time: {
        std::tm local{};
        char text[32] = "";
        if (::localtime_r(&value.time, &local) != nullptr)
            std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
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
