#include "thisapp/SideFileName.h"

#include "crypto/Hash.h"
#include "crypto/SystemRandomLinux.h"
#include "file/StringUtils.h"
#include "thisapp/FileIdentity.h"
#include "thisapp/FileSystemLinux.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace thisapp::internal {

namespace {

constexpr int kRandomLength = 8;
// The longest file name most file systems take.
constexpr std::size_t kMaxNameBytes = 255;
// Hexadecimal digits of the digest that stand for the part of a name cut off.
constexpr std::size_t kDigestLength = 16;
constexpr char kDigestMark = '~';
// Random names taken by other files this many times in a row mean something else is wrong.
constexpr int kCreateAttempts = 100;

std::string digestOf(std::string const& name)
{
    std::vector<std::uint8_t> digest;
    (void)nimbral::cryptopp::internal::calcHash(digest, nimbral::crypto::EHash::Sha256,
        reinterpret_cast<std::uint8_t const*>(name.data()), static_cast<std::int32_t>(name.size()));
    return nimbral::str::lowerHex(digest.data(), std::min(digest.size(), kDigestLength / 2));
}

// What stands for name before the mark in every one of its side names: name itself where it fits in room, else its
// start (cut at a character boundary of UTF-8) and a digest of the whole.
std::string sideStem(std::string const& name, char const* mark)
{
    std::size_t const room = kMaxNameBytes - std::strlen(mark) - kRandomLength;
    if (name.size() <= room)
        return name;
    std::size_t cut = room - 1 - kDigestLength;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + kDigestMark + digestOf(name);
}

// Tries fresh side names with make (0 or the errno) while the name it was given is taken.
template <class Make>
int underFreeSideName(std::string const& name, char const* mark, std::string& sideName, Make make)
{
    int err = EEXIST;
    for (int attempt = 0; attempt < kCreateAttempts && err == EEXIST; ++attempt) {
        std::string candidate;
        err = sideFileName(name, mark, candidate);
        if (err != 0)
            break;
        err = make(candidate);
        if (err == 0)
            sideName = candidate;
    }
    return err;
}

} // namespace

int sideFileName(std::string const& name, char const* mark, std::string& sideName)
{
    static char const alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr unsigned kLetters = sizeof(alphabet) - 1;
    // Bytes from the largest multiple of the alphabet's length up are drawn again, so every letter is as likely.
    constexpr unsigned kFairBytes = 256 / kLetters * kLetters;

    std::string side = sideStem(name, mark) + mark;
    std::size_t const end = side.size() + kRandomLength;
    while (side.size() < end) {
        unsigned char drawn[kRandomLength];
        int const err = nimbral::crypto::fillFromSystem(drawn, sizeof drawn);
        if (err != 0)
            return err;
        for (unsigned char const byte : drawn) {
            if (byte < kFairBytes && side.size() < end)
                side += alphabet[byte % kLetters];
        }
    }
    sideName = std::move(side);
    return 0;
}

bool hasSideMark(std::string const& candidate, char const* mark)
{
    std::size_t const markLength = std::strlen(mark);
    if (candidate.size() < markLength + kRandomLength)
        return false;
    std::size_t const tail = candidate.size() - kRandomLength;
    if (candidate.compare(tail - markLength, markLength, mark) != 0)
        return false;
    return std::all_of(candidate.begin() + static_cast<std::ptrdiff_t>(tail), candidate.end(),
        [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

bool isSideFileName(std::string const& candidate, std::string const& name, char const* mark)
{
    if (!hasSideMark(candidate, mark))
        return false;
    std::size_t const stem = candidate.size() - std::strlen(mark) - kRandomLength;
    return candidate.compare(0, stem, sideStem(name, mark)) == 0;
}

int openSideFile(
    int folder, std::string const& name, bool namedOnly, nimbral::io::CUniqueFd& fd, std::string& partialName)
{
    partialName.clear();
    int const err = namedOnly ? EOPNOTSUPP : openUnnamedFile(folder, fd);
    if (err != EOPNOTSUPP) {
        // Nobody else can reach a file without a name: the lock cannot be refused, and where the file system has no
        // locks there is nothing to hold it with.
        if (err == 0)
            (void)lockWholeFile(fd.get());
        return err;
    }
    return underFreeSideName(name, kPartialMark, partialName, [&](std::string const& candidate) {
        nimbral::io::CUniqueFd opened(::openat(folder, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!opened)
            return errno;
        // In the instant before the lock, another job may have taken the new file for abandoned: one that holds it
        // now is about to remove it, one that held it may have removed it already. Where it is still at its name it
        // goes, so that no empty file stays behind, and another name is tried.
        bool const refused = lockWholeFile(opened.get()) == EAGAIN;
        struct stat info
        {
        };
        if (::fstat(opened.get(), &info) != 0)
            return errno;
        nimbral::gen::Result const still = stillAtItsName(folder, candidate, SFileId::fromStat(info));
        if (still.isOk() && !refused) {
            fd = std::move(opened);
            return 0;
        }
        if (still.isOk())
            ::unlinkat(folder, candidate.c_str(), 0);
        return EEXIST;
    });
}

int nameSideFile(int fd, int folder, std::string const& name, char const* mark, std::string& sideName)
{
    std::string const current = sideName;
    return underFreeSideName(name, mark, sideName, [&](std::string const& candidate) {
        if (current.empty())
            return nameUnnamedFile(fd, folder, candidate);
        int const err = renameNoReplace(folder, current, candidate);
        // Where the rename is a link and an unlink, a failed unlink leaves the file at its new name all the same: it
        // is named, and the old name stays as a second link of it, which the next job on this output removes.
        if (err != 0 && err != EEXIST && isAtName(fd, folder, candidate))
            return 0;
        return err;
    });
}

} // namespace thisapp::internal
