#include "thisapp/ContentsMarks.h"

#include "file/StringUtils.h"
#include "thisapp/ContentsDigest.h"
#include "thisapp/FileSystemLinux.h"
#include "thisapp/OutputPath.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace thisapp::internal {

namespace {

constexpr char kWhole[] = "whole";
constexpr char kRewriting[] = "rewriting";
// The longest mark a job reads: its own are far shorter, and an earlier version's held a whole path.
constexpr std::size_t kMaxMarkBytes = PATH_MAX + 256;
// The token that named a copy in the marks of a version before digests.
constexpr std::size_t kPredigestTokenLength = 16;
// The longest folder path a mark carries: the attributes of one file share a block of the disk on some file systems
// (ext4), and a mark that does not fit is not set at all.
constexpr std::size_t kMaxFolderPathBytes = 2048;
// The words of a contents mark before its folder path: the state, the digest, the file's and the folder's identity.
constexpr int kMarkWords = 6;

std::string identityText(SFileId const& id)
{
    return std::to_string(id.device) + " " + std::to_string(id.inode);
}

// The words of text between single spaces; an empty word where two spaces meet or the text starts or ends with one.
std::vector<std::string> wordsOf(std::string const& text)
{
    std::vector<std::string> words(1);
    for (char const c : text) {
        if (c == ' ')
            words.emplace_back();
        else
            words.back() += c;
    }
    return words;
}

template <class Number>
bool numberOf(std::string const& word, Number& value)
{
    char const* const end = word.data() + word.size();
    auto const [at, failed] = std::from_chars(word.data(), end, value);
    return failed == std::errc() && at == end && !word.empty();
}

bool predigestTokenIn(std::string const& word)
{
    return nimbral::str::isLowerHex(word, kPredigestTokenLength);
}

// A file's identity from two words.
bool identityOf(std::string const& device, std::string const& inode, SFileId& id)
{
    unsigned long long numbers[2] = {};
    if (!numberOf(device, numbers[0]) || !numberOf(inode, numbers[1]))
        return false;
    id = {static_cast<dev_t>(numbers[0]), static_cast<ino_t>(numbers[1])};
    return true;
}

// Where the nth space of text is, or npos where it has fewer.
std::size_t nthSpace(std::string const& text, int n)
{
    std::size_t at = std::string::npos;
    for (int space = 0; space < n; ++space) {
        at = text.find(' ', at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos)
            return at;
    }
    return at;
}

// A folder path a mark may carry: absolute, and whole as a path the system takes.
bool folderPathIn(std::string const& text)
{
    return !text.empty() && text.front() == '/' && text.find('\0') == std::string::npos;
}

// Whether nobody but this process's user (and root) could have set the marks of a file, info being what fstat says
// of it. Setting a user attribute takes the right to write the file; its owner may give itself that right. Where the
// group bits allow no writing, no access list entry does either (they are its mask then).
bool onlyThisUserWrites(struct stat const& info)
{
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

std::string SContentsMark::text() const
{
    char const* const word = state == EState::Whole ? kWhole : state == EState::Rewriting ? kRewriting : nullptr;
    if (word == nullptr)
        return {};
    return std::string(word) + " " + digest + " " + identityText(file) + " " + identityText(copyFolder)
        + (copyFolderPath.empty() ? "" : " " + copyFolderPath);
}

bool SContentsMark::parse(std::string const& text, SContentsMark& mark)
{
    // The folder path follows the last word, whatever it holds.
    std::size_t const pathAt = nthSpace(text, kMarkWords);
    std::string const path = pathAt == std::string::npos ? std::string() : text.substr(pathAt + 1);
    std::vector<std::string> const words = wordsOf(text.substr(0, pathAt));
    if (words.size() != kMarkWords)
        return false;
    SContentsMark parsed;
    if (words[0] == kWhole)
        parsed.state = EState::Whole;
    else if (words[0] == kRewriting)
        parsed.state = EState::Rewriting;
    if (parsed.state == EState::None || !isDigestText(words[1]) || !identityOf(words[2], words[3], parsed.file)
        || !identityOf(words[4], words[5], parsed.copyFolder))
        return false;
    if (pathAt != std::string::npos && !folderPathIn(path))
        return false;
    parsed.digest = words[1];
    parsed.copyFolderPath = path;
    // Numbers written with leading zeros, or too large for the fields they fill, are not what a job writes.
    if (parsed.text() != text)
        return false;
    mark = std::move(parsed);
    return true;
}

SContentsMark rewritingMark(int fd, std::string const& digest, int folder)
{
    SContentsMark mark;
    if (!identityOfFile(fd, mark.file) || !identityOfFile(folder, mark.copyFolder))
        return {};
    // Without a path, the copies are found through their own folder alone.
    if (!pathThroughParents(folder, mark.copyFolderPath) || !folderPathIn(mark.copyFolderPath)
        || mark.copyFolderPath.size() > kMaxFolderPathBytes)
        mark.copyFolderPath.clear();
    mark.state = SContentsMark::EState::Rewriting;
    mark.digest = digest;
    return mark;
}

SContentsMark trustedContents(int fd, struct stat const& info)
{
    std::string text;
    SContentsMark mark;
    if (!onlyThisUserWrites(info) || !readMark(fd, kContentsMark, text) || !SContentsMark::parse(text, mark)
        || mark.file != SFileId::fromStat(info))
        return {};
    return mark;
}

bool readMark(int fd, char const* name, std::string& value)
{
    std::string buffer(kMaxMarkBytes, '\0');
    ssize_t got = ::fgetxattr(fd, name, buffer.data(), buffer.size());
    // A descriptor opened with O_PATH is read through /proc.
    if (got < 0 && errno == EBADF)
        got = ::getxattr(descriptorPath(fd).c_str(), name, buffer.data(), buffer.size());
    if (got < 0)
        return false;
    buffer.resize(static_cast<std::size_t>(got));
    value = std::move(buffer);
    return true;
}

int setMark(int fd, char const* name, std::string const& value)
{
    return ::fsetxattr(fd, name, value.data(), value.size(), 0) == 0 ? 0 : errno;
}

int restoreMark(int fd, char const* name, bool had, std::string const& value)
{
    if (had)
        return setMark(fd, name, value);
    return ::fremovexattr(fd, name) == 0 || errno == ENODATA ? 0 : errno;
}

void setContentsMark(int fd, std::string const& contents)
{
    if (contents.empty() || setMark(fd, kContentsMark, contents) != 0)
        (void)restoreMark(fd, kContentsMark, false, {});
}

std::string SBackupOrigin::text() const
{
    std::string const rest = knowsContents() ? digest + " " + wholeDigest + " " + std::to_string(stamp.bytes) + " "
            + std::to_string(stamp.seconds) + " " + std::to_string(stamp.nanoseconds)
                                             : olderFormatText;
    return identityText(file) + " " + rest;
}

bool SBackupOrigin::parse(std::string const& text, SBackupOrigin& origin)
{
    std::size_t const restAt = nthSpace(text, 2);
    if (restAt == std::string::npos)
        return false;
    std::vector<std::string> const words = wordsOf(text.substr(0, restAt));
    std::string const rest = text.substr(restAt + 1);
    std::vector<std::string> const recorded = wordsOf(rest);
    SBackupOrigin parsed;
    if (words.size() != 2 || !identityOf(words[0], words[1], parsed.file))
        return false;
    if (recorded.size() == 5 && isDigestText(recorded[0]) && isDigestText(recorded[1])) {
        parsed.digest = recorded[0];
        parsed.wholeDigest = recorded[1];
        SFileStamp& stamp = parsed.stamp;
        if (!numberOf(recorded[2], stamp.bytes) || !numberOf(recorded[3], stamp.seconds)
            || !numberOf(recorded[4], stamp.nanoseconds) || stamp.nanoseconds < 0 || stamp.nanoseconds > 999999999)
            return false;
    } else {
        // An earlier version's: its token, a space, and the file's mark then; or the two digests alone, from the
        // version that recorded no size and time: nothing tells whether that copy was changed since, so its digests
        // are not taken as what it holds now.
        std::size_t const space = rest.find(' ');
        bool const tokenForm = space != std::string::npos && predigestTokenIn(rest.substr(0, space));
        bool const unstampedForm = recorded.size() == 2 && isDigestText(recorded[0]) && isDigestText(recorded[1]);
        if (!tokenForm && !unstampedForm)
            return false;
        parsed.olderFormatText = rest;
    }
    if (parsed.text() != text)
        return false;
    origin = std::move(parsed);
    return true;
}

} // namespace thisapp::internal
