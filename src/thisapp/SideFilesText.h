#pragma once

#include "thisapp/LeftBackups.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace thisapp {

// The translation context the side-file sentences are marked in; the window translates them in it.
inline constexpr char kSideFilesContext[] = "SideFilesText";

// What one placeholder of a sentence is filled with. Each caller words the value itself: the log and qv-bench in
// English (englishValue), the window in its language's number and date format.
struct SNoticeValue
{
    enum class EKind
    {
        Text, // paths, shown as they are
        Size, // bytes, in a readable unit (readableSize)
        Time, // local date and time, to the minute
    };

    EKind kind = EKind::Text;
    std::string text;
    std::uint64_t bytes = 0;
    std::time_t time = 0;
};

// One sentence about the side files: an English source text marked for translation in kSideFilesContext, with
// placeholders %1, %2, ... for values in that order.
struct SNoticeSentence
{
    char const* source = nullptr;
    std::vector<SNoticeValue> values;
};

// A size as a person reads it: figure in unit with decimals digits after the point. unit is a source text marked
// for translation in kSideFilesContext, with %1 for the figure ("%1 MB").
struct SReadableSize
{
    double figure = 0.0;
    int decimals = 0;
    char const* unit = nullptr;
};

// Decimal units (1 MB = 1000000 bytes), as qv-bench counts its MB/s: a figure under 10 keeps one decimal.
SReadableSize readableSize(std::uint64_t bytes);

// What the user is told of found, in order: for each backup copy that may still be copied back what it holds, with
// its size and the time it was made, then what may be done with them; then each older backup copy (a job has written
// the output whole since it was made: SSideFile::older) in a sentence of its own, as older contents that may be
// deleted, never offered as a restore; then each copy of the output that the job reporting could not remove; then
// the partial outputs. Empty where found names nothing.
std::vector<SNoticeSentence> sideFilesSentences(SSideFiles const& found);

// text with %1..%9 replaced by values in one pass, so that a value holding "%2" stays as it is.
std::string fillPlaceholders(std::string const& text, std::vector<std::string> const& values);

// The value in English: a size such as "677 MB", a time such as "2024-05-03 14:07".
std::string englishValue(SNoticeValue const& value);

// The sentence in English with its values filled in.
std::string englishSentence(SNoticeSentence const& sentence);

} // namespace thisapp
