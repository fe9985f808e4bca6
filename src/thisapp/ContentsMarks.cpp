#include "thisapp/ContentsMarks.h"

#include "io/UniqueFd.h"
#include "thisapp/FileSystemLinux.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace thisapp::internal {

namespace {

constexpr char kWhole[] = "whole ";
constexpr char kRewriting[] = "rewriting ";
// The longest mark a job writes (a whole path, and some words), with room to spare.
constexpr std::size_t kMaxMarkBytes = PATH_MAX + 256;
constexpr std::size_t kTokenLength = 16;

bool startsWith(std::string const& text, char const* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The token and the backup copy's path of a "rewriting" mark; false for any other.
bool parseRewriting(std::string const& contents, std::string& token, std::string& path)
{
    std::size_t const at = sizeof kRewriting - 1;
    if (!startsWith(contents, kRewriting) || contents.size() < at + kTokenLength)
        return false;
    token = contents.substr(at, kTokenLength);
    path = contents.size() > at + kTokenLength + 1 ? contents.substr(at + kTokenLength + 1) : std::string();
    return true;
}

} // namespace

std::string newToken()
{
    thread_local std::mt19937_64 random{(std::uint64_t(std::random_device{}()) << 32) ^ std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, static_cast<std::uint64_t>(random()));
    return text;
}

std::string wholeContents(std::string const& token)
{
    return kWhole + token;
}

std::string rewritingContents(std::string const& token, std::string const& backupPath)
{
    return kRewriting + token + " " + backupPath;
}

bool isRewriting(std::string const& contents)
{
    return startsWith(contents, kRewriting);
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

bool earlierCopyStands(std::string const& contents, SFileId const& file)
{
    std::string token;
    std::string path;
    if (!parseRewriting(contents, token, path) || path.empty() || path[0] != '/')
        return false;
    // The path comes from a mark on the file, which its owner can write: it is only looked at (O_PATH), so naming a
    // device or a pipe there opens nothing.
    nimbral::io::CUniqueFd const fd(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info
    {
    };
    std::string text;
    SBackupOrigin origin;
    return fd && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
        && readMark(fd.get(), kBackupOriginMark, text) && SBackupOrigin::parse(text, origin) && origin.token == token
        && origin.file == file;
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
    if (setMark(fd, kContentsMark, contents) != 0)
        (void)restoreMark(fd, kContentsMark, false, {});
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

EBackupState backupState(SBackupOrigin const& origin, SFileId const* output, std::string const& contents)
{
    if (output == nullptr)
        return EBackupState::Restorable;
    if (*output != origin.file)
        return EBackupState::OfAnotherFile;
    std::string token;
    std::string path;
    if (parseRewriting(contents, token, path) && token == origin.token)
        return EBackupState::RestorableOfIncomplete;
    // Every write whole gives the file a new token: another one than the copy saw means written whole since.
    if (startsWith(contents, kWhole) && contents != origin.before)
        return EBackupState::Older;
    return isRewriting(origin.before) ? EBackupState::CopyOfIncomplete : EBackupState::Restorable;
}

} // namespace thisapp::internal
