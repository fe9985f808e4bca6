#include "thisapp/ContentsMarks.h"

#include "thisapp/FileSystemLinux.h"
#include "thisapp/SystemRandomLinux.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace thisapp::internal {

namespace {

constexpr char kWhole[] = "whole ";
constexpr char kRewriting[] = "rewriting ";
// The longest mark a job reads: its own are far shorter, and an earlier version's held a whole path.
constexpr std::size_t kMaxMarkBytes = PATH_MAX + 256;
constexpr std::size_t kTokenLength = 16;

bool startsWith(std::string const& text, char const* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

std::string identityText(SFileId const& id)
{
    return std::to_string(id.device) + " " + std::to_string(id.inode);
}

} // namespace

std::string newToken()
{
    std::uint64_t drawn = 0;
    fillFromSystem(&drawn, sizeof drawn);
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, drawn);
    return text;
}

std::string SContentsMark::text() const
{
    switch (state) {
    case EState::Whole:
        return kWhole + token + " " + identityText(file);
    case EState::Rewriting:
        return kRewriting + token + " " + identityText(file) + " " + identityText(copyFolder);
    case EState::None:
        break;
    }
    return {};
}

bool SContentsMark::parse(std::string const& text, SContentsMark& mark)
{
    unsigned long long ids[4] = {};
    char token[kTokenLength + 1] = "";
    int used = -1;
    SContentsMark parsed;
    if (startsWith(text, kWhole)
        && std::sscanf(text.c_str(), "whole %16[0-9a-f] %llu %llu%n", token, &ids[0], &ids[1], &used) == 3) {
        parsed.state = EState::Whole;
    } else if (startsWith(text, kRewriting)
        && std::sscanf(text.c_str(), "rewriting %16[0-9a-f] %llu %llu %llu %llu%n", token, &ids[0], &ids[1], &ids[2],
               &ids[3], &used)
            == 5) {
        parsed.state = EState::Rewriting;
        parsed.copyFolder = {static_cast<dev_t>(ids[2]), static_cast<ino_t>(ids[3])};
    }
    if (parsed.state == EState::None || used < 0 || static_cast<std::size_t>(used) != text.size()
        || std::strlen(token) != kTokenLength)
        return false;
    parsed.token = token;
    parsed.file = {static_cast<dev_t>(ids[0]), static_cast<ino_t>(ids[1])};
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
    return mark.text();
}

std::string rewritingContents(int fd, std::string const& token, int folder)
{
    SContentsMark mark;
    if (!identityOfFile(fd, mark.file) || !identityOfFile(folder, mark.copyFolder))
        return {};
    mark.state = SContentsMark::EState::Rewriting;
    mark.token = token;
    return mark.text();
}

bool isRewriting(std::string const& contents)
{
    return startsWith(contents, kRewriting);
}

std::string tokenOf(std::string const& contents)
{
    for (char const* const prefix : {kWhole, kRewriting}) {
        std::size_t const at = std::strlen(prefix);
        if (startsWith(contents, prefix) && contents.size() >= at + kTokenLength)
            return contents.substr(at, kTokenLength);
    }
    return {};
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
    setContentsMark(fd, wholeContents(fd, newToken()));
}

std::string SBackupOrigin::text() const
{
    return std::to_string(file.device) + " " + std::to_string(file.inode) + " " + token + " " + before;
}

bool SBackupOrigin::parse(std::string const& text, SBackupOrigin& origin)
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    char token[17] = "";
    int used = -1;
    if (std::sscanf(text.c_str(), "%llu %llu %16[0-9a-f] %n", &device, &inode, token, &used) < 3 || used < 0)
        return false;
    origin.file = {static_cast<dev_t>(device), static_cast<ino_t>(inode)};
    origin.token = token;
    origin.before = text.substr(static_cast<std::size_t>(used));
    return true;
}

} // namespace thisapp::internal
