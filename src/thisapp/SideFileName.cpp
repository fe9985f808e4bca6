#include "thisapp/SideFileName.h"

#include "thisapp/FileSystemLinux.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>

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

int createSideFile(int folder, std::string const& name, char const* mark, int& fd, std::string& sideName)
{
    return underFreeSideName(name, mark, sideName, [&](std::string const& candidate) {
        int const opened = ::openat(folder, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (opened < 0)
            return errno;
        fd = opened;
        return 0;
    });
}

int nameSideFile(int fd, int folder, std::string const& name, char const* mark, std::string& sideName)
{
    return underFreeSideName(
        name, mark, sideName, [&](std::string const& candidate) { return nameUnnamedFile(fd, folder, candidate); });
}

bool heldByLivingJob(int fd)
{
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0)
        return true;
    lock.l_type = F_UNLCK;
    (void)::fcntl(fd, F_OFD_SETLK, &lock);
    return false;
}

} // namespace thisapp::internal
