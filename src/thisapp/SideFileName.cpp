#include "thisapp/SideFileName.h"

#include "thisapp/FileSystemLinux.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace thisapp::internal {

namespace {

constexpr int kRandomLength = 8;
// The longest file name most file systems take.
constexpr std::size_t kMaxNameBytes = 255;
// Random names taken by other files this many times in a row mean something else is wrong.
constexpr int kCreateAttempts = 100;

std::string shortenedName(std::string name, std::size_t room)
{
    if (name.size() <= room)
        return name;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.resize(cut);
    return name;
}

// Tries fresh side names with make (0 or the errno) while the name it was given is taken.
template <class Make>
int underFreeSideName(std::string const& name, char const* mark, std::string& sideName, Make make)
{
    int err = EEXIST;
    for (int attempt = 0; attempt < kCreateAttempts && err == EEXIST; ++attempt) {
        std::string const candidate = sideFileName(name, mark);
        err = make(candidate);
        if (err == 0)
            sideName = candidate;
    }
    return err;
}

} // namespace

std::string sideFileName(std::string const& name, char const* mark)
{
    static char const alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(alphabet) - 2);

    std::string side = shortenedName(name, kMaxNameBytes - std::strlen(mark) - kRandomLength) + mark;
    for (int i = 0; i < kRandomLength; ++i)
        side += alphabet[pick(random)];
    return side;
}

bool isSideFileName(std::string const& candidate, std::string const& name, char const* mark)
{
    std::size_t const markLength = std::strlen(mark);
    if (candidate.size() < markLength + kRandomLength)
        return false;
    std::size_t const stem = candidate.size() - markLength - kRandomLength;
    if (candidate.compare(stem, markLength, mark) != 0)
        return false;
    for (std::size_t i = stem + markLength; i < candidate.size(); ++i) {
        char const c = candidate[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return candidate.compare(0, stem, shortenedName(name, kMaxNameBytes - markLength - kRandomLength)) == 0;
}

int openSideFile(
    int folder, std::string const& name, bool namedOnly, nimbral::io::CUniqueFd& fd, std::string& partialName)
{
    partialName.clear();
    int unnamed = -1;
    int const err = namedOnly ? EOPNOTSUPP : openUnnamedFile(folder, unnamed);
    if (err != EOPNOTSUPP) {
        // Nobody else can reach a file without a name: the lock cannot be refused, and where the file system has no
        // locks there is nothing to hold it with.
        if (err == 0) {
            fd.reset(unnamed);
            (void)lockWholeFile(fd.get());
        }
        return err;
    }
    return underFreeSideName(name, kPartialMark, partialName, [&](std::string const& candidate) {
        int const opened = ::openat(folder, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (opened < 0)
            return errno;
        // Another process took the new file for abandoned in the instant before it was locked: it may remove it.
        if (lockWholeFile(opened) == EAGAIN) {
            ::close(opened);
            return EEXIST;
        }
        fd.reset(opened);
        return 0;
    });
}

int nameSideFile(int fd, int folder, std::string const& name, char const* mark, std::string& sideName)
{
    std::string const current = sideName;
    return underFreeSideName(name, mark, sideName, [&](std::string const& candidate) {
        return current.empty() ? nameUnnamedFile(fd, folder, candidate) : renameNoReplace(folder, current, candidate);
    });
}

bool heldByLivingJob(int fd)
{
    int const err = lockWholeFile(fd);
    if (err == 0) {
        unlockWholeFile(fd);
        return false;
    }
    if (err != EBADF)
        return true;
    // A descriptor open for reading only may not take a write lock, but may still ask whether one could be taken.
    struct flock whole
    {
    };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_GETLK, &whole) != 0 || whole.l_type != F_UNLCK;
}

} // namespace thisapp::internal
