#include "thisapp/ContentsMarks.h"

#include "crypto/SystemRandomLinux.h"
#include "thisapp/FileSystemLinux.h"
#include "thisapp/OutputPath.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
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
constexpr std::size_t kTokenLength = 16;
// The longest folder path a mark carries: the attributes of one file share a block of the disk on some file systems
// (ext4), and a mark that does not fit is not set at all.
constexpr std::size_t kMaxFolderPathBytes = 2048;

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

bool numberOf(std::string const& word, unsigned long long& value)
{
    char const* const end = word.data() + word.size();
    auto const [at, failed] = std::from_chars(word.data(), end, value);
    return failed == std::errc() && at == end && !word.empty();
}

bool tokenIn(std::string const& word)
{
    return word.size() == kTokenLength && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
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

// Nanoseconds since the epoch by the system's clock; 0 where it says a time before it.
std::uint64_t clockNumber()
{
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || now.tv_sec < 0)
        return 0;
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

// The number the next mark of the file open as fd takes: above that of the mark that counts on it now, and no lower
// than the clock, so that a job after a snapshot was put back (its mark numbered as it was then) still numbers its
// mark above every mark the file carried before.
std::uint64_t nextSequence(int fd)
{
    struct stat info
    {
    };
    std::uint64_t const previous = ::fstat(fd, &info) == 0 ? trustedContents(fd, info).sequence : 0;
    std::uint64_t const above = previous == UINT64_MAX ? previous : previous + 1;
    return std::max(above, clockNumber());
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

} // namespace

int newToken(std::string& token)
{
    std::uint64_t drawn = 0;
    int const err = nimbral::crypto::fillFromSystem(&drawn, sizeof drawn);
    if (err != 0)
        return err;
    char text[kTokenLength + 1];
    std::snprintf(text, sizeof text, "%016" PRIx64, drawn);
    token = text;
    return 0;
}

std::string SContentsMark::text() const
{
    std::string const common = token + " " + std::to_string(sequence) + " " + identityText(file);
    switch (state) {
    case EState::Whole:
        return std::string(kWhole) + " " + common;
    case EState::Rewriting:
        return std::string(kRewriting) + " " + common + " " + identityText(copyFolder)
            + (copyFolderPath.empty() ? "" : " " + copyFolderPath);
    case EState::None:
        break;
    }
    return {};
}

bool SContentsMark::parse(std::string const& text, SContentsMark& mark)
{
    // A rewriting mark's folder path follows its seventh space, whatever it holds.
    std::size_t const pathAt = nthSpace(text, 7);
    std::string const path = pathAt == std::string::npos ? std::string() : text.substr(pathAt + 1);
    std::vector<std::string> const words = wordsOf(text.substr(0, pathAt));
    SContentsMark parsed;
    if (words.size() == 5 && words[0] == kWhole)
        parsed.state = EState::Whole;
    else if (words.size() == 7 && words[0] == kRewriting)
        parsed.state = EState::Rewriting;
    unsigned long long sequence = 0;
    if (parsed.state == EState::None || !tokenIn(words[1]) || !numberOf(words[2], sequence)
        || !identityOf(words[3], words[4], parsed.file)
        || (parsed.state == EState::Rewriting && !identityOf(words[5], words[6], parsed.copyFolder)))
        return false;
    if (pathAt != std::string::npos && !folderPathIn(path))
        return false;
    parsed.token = words[1];
    parsed.sequence = sequence;
    parsed.copyFolderPath = path;
    // Numbers written with leading zeros, or too large for the fields they fill, are not what a job writes.
    if (parsed.text() != text)
        return false;
    mark = std::move(parsed);
    return true;
}

std::string wholeContents(int fd, std::string const& token)
{
    SContentsMark mark;
    if (!identityOfFile(fd, mark.file))
        return {};
    mark.state = SContentsMark::EState::Whole;
    mark.token = token;
    mark.sequence = nextSequence(fd);
    return mark.text();
}

std::string rewritingContents(int fd, std::string const& token, int folder)
{
    SContentsMark mark;
    if (!identityOfFile(fd, mark.file) || !identityOfFile(folder, mark.copyFolder))
        return {};
    // Without a path, the copy is found through its own folder alone.
    if (!pathThroughParents(folder, mark.copyFolderPath) || !folderPathIn(mark.copyFolderPath)
        || mark.copyFolderPath.size() > kMaxFolderPathBytes)
        mark.copyFolderPath.clear();
    mark.state = SContentsMark::EState::Rewriting;
    mark.token = token;
    mark.sequence = nextSequence(fd);
    return mark.text();
}

// Setting a user attribute takes the right to write the file; its owner may give itself that right. Where the group
// bits allow no writing, no access list entry does either (they are its mask then).
bool onlyThisUserWrites(struct stat const& info)
{
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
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

void setWholeContentsMark(int fd)
{
    std::string token;
    setContentsMark(fd, newToken(token) == 0 ? wholeContents(fd, token) : std::string());
}

std::string SBackupOrigin::text() const
{
    return std::to_string(file.device) + " " + std::to_string(file.inode) + " " + token + " " + before;
}

bool SBackupOrigin::parse(std::string const& text, SBackupOrigin& origin)
{
    // The file's contents mark then follows the third space, whatever it holds.
    std::size_t end = 0;
    for (int space = 0; space < 3; ++space) {
        std::size_t const at = text.find(' ', end);
        if (at == std::string::npos)
            return false;
        end = at + 1;
    }
    std::vector<std::string> const words = wordsOf(text.substr(0, end - 1));
    SBackupOrigin parsed;
    if (words.size() != 3 || !identityOf(words[0], words[1], parsed.file) || !tokenIn(words[2]))
        return false;
    parsed.token = words[2];
    parsed.before = text.substr(end);
    if (parsed.text() != text)
        return false;
    origin = std::move(parsed);
    return true;
}

} // namespace thisapp::internal
