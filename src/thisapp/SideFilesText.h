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
// English (englishValue), the window in its language's date format; a size reads the same in both (sizeText).
struct SNoticeValue
{
    enum class EKind
    {
        Text, // paths, shown as they are
        Size, // bytes, as sizeText (SizeText.h) writes them
        Time, // local date and time, to the second, so that backups made within one minute are told apart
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

// What the user is told of found, in order: that the output is incomplete, where the copy of its contents from before
// lies in another folder (SSideFiles::incompleteElsewhere); then each backup copy in a sentence of its own, kind by
// kind: first those that may be copied back over the output, with their size and the time they were made (that the
// output is incomplete said with the copy that holds its contents from before), followed by what may be done with
// them; then each copy of another file than the one now at the output's name, offered back only over that file; then,
// with no advice either way, each copy of some old contents and each copy changed since its job made it; then, as
// copies never offered as a restore, each copy of an incomplete output and each older copy (a job has written the
// output whole since it was made), which may be deleted. Then each copy of
// the output that the job reporting could not remove; then the partial outputs. Empty where found names nothing.
std::vector<SNoticeSentence> sideFilesSentences(SSideFiles const& found);

// text with %1..%9 replaced by values in one pass, so that a value holding "%2" stays as it is.
std::string fillPlaceholders(std::string const& text, std::vector<std::string> const& values);

// The value in English: a size such as "1MB 0KB 0B", a time such as "2024-05-03 14:07:09".
std::string englishValue(SNoticeValue const& value);

// The sentence in English with its values filled in.
std::string englishSentence(SNoticeSentence const& sentence);

} // namespace thisapp
