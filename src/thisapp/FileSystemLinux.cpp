#include "thisapp/FileSystemLinux.h"

#include "io/Descriptor.h"
#include "io/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace thisapp::internal {

namespace {

// File systems that write every overwritten block to a new place, by their statfs magic; linux/magic.h names only
// btrfs among them.
constexpr unsigned long kZfsMagic = 0x2FC12FC1;
constexpr unsigned long kBcachefsMagic = 0xCA451A4E;
constexpr unsigned long kNilfsMagic = 0x3434;
constexpr char kCapabilityAttribute[] = "security.capability";

bool isUnsupported(int err)
{
    return err == EINVAL || err == ENOSYS || err == ENOTSUP || err == EOPNOTSUPP || err == EPERM;
}

// The names of the extended attributes, each ended by a zero byte, as listxattr gives them. Empty on failure too:
// err tells.
template <class List>
std::vector<std::string> attributeNames(List list, int& err)
{
    err = 0;
    for (;;) {
        ssize_t const size = list(nullptr, 0);
        if (size < 0) {
            err = errno == ENOTSUP ? 0 : errno;
            return {};
        }
        std::vector<char> buffer(static_cast<std::size_t>(size));
        ssize_t const got = list(buffer.data(), buffer.size());
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0) {
            err = errno;
            return {};
        }
        std::vector<std::string> names;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            names.emplace_back(buffer.data() + at);
            at += names.back().size() + 1;
        }
        return names;
    }
}

template <class Get>
bool attributeValue(Get get, std::string& value, int& err)
{
    for (;;) {
        ssize_t const size = get(nullptr, 0);
        if (size < 0) {
            err = errno;
            return false;
        }
        value.resize(static_cast<std::size_t>(size));
        ssize_t const got = get(value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) {
            err = errno;
            return false;
        }
    }
}

bool isSecurityLabel(std::string const& name)
{
    return name.rfind("security.", 0) == 0 && name != kCapabilityAttribute;
}

} // namespace

int statFresh(int folder, std::string const& name, int flags, struct stat& out)
{
    if (name.empty())
        flags |= AT_EMPTY_PATH;
    struct statx info
    {
    };
    if (::statx(folder, name.c_str(), flags | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &info) != 0) {
        // A system without statx (or a sandbox that refuses calls it does not know) answers from its own.
        if (errno != ENOSYS && errno != EPERM)
            return errno;
        return ::fstatat(folder, name.c_str(), &out, flags) == 0 ? 0 : errno;
    }
    out = {};
    out.st_dev = makedev(info.stx_dev_major, info.stx_dev_minor);
    out.st_ino = info.stx_ino;
    out.st_mode = info.stx_mode;
    out.st_nlink = info.stx_nlink;
    out.st_uid = info.stx_uid;
    out.st_gid = info.stx_gid;
    out.st_rdev = makedev(info.stx_rdev_major, info.stx_rdev_minor);
    out.st_size = static_cast<off_t>(info.stx_size);
    out.st_blksize = static_cast<blksize_t>(info.stx_blksize);
    out.st_blocks = static_cast<blkcnt_t>(info.stx_blocks);
    out.st_atim = {static_cast<time_t>(info.stx_atime.tv_sec), static_cast<long>(info.stx_atime.tv_nsec)};
    out.st_mtim = {static_cast<time_t>(info.stx_mtime.tv_sec), static_cast<long>(info.stx_mtime.tv_nsec)};
    out.st_ctim = {static_cast<time_t>(info.stx_ctime.tv_sec), static_cast<long>(info.stx_ctime.tv_nsec)};
    return 0;
}

std::string descriptorPath(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

int openUnnamedFile(int folder, nimbral::io::CUniqueFd& fd)
{
    nimbral::io::CUniqueFd opened(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!opened) {
        // Kernels before 3.11 see only the O_DIRECTORY inside O_TMPFILE (EISDIR); file systems without it answer
        // EOPNOTSUPP, some EINVAL.
        int const err = errno;
        return err == EOPNOTSUPP || err == EISDIR || err == EINVAL ? EOPNOTSUPP : err;
    }
    // Without /proc (some containers) the file could never be named; better a named file from the start.
    if (::access(descriptorPath(opened.get()).c_str(), F_OK) != 0)
        return EOPNOTSUPP;
    fd = std::move(opened);
    return 0;
}

int nameUnnamedFile(int fd, int folder, std::string const& name)
{
    if (::linkat(AT_FDCWD, descriptorPath(fd).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

int renameNoReplace(int folder, std::string const& from, std::string const& to, bool* linked)
{
    if (linked != nullptr)
        *linked = false;
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (!isUnsupported(errno))
        return errno;
    // File systems without the flag (NFS among them) still refuse a hard link onto an existing name.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
        if (::unlinkat(folder, from.c_str(), 0) != 0)
            return errno;
        if (linked != nullptr)
            *linked = true;
        return 0;
    }
    if (!isUnsupported(errno))
        return errno;
    // Neither is offered (some FUSE and FAT file systems): the test and the rename are then two steps.
    struct stat info
    {
    };
    if (::fstatat(folder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

bool hasNoLocks(int err)
{
    return err == ENOLCK || err == EINVAL || err == EOPNOTSUPP || err == ENOSYS;
}

namespace {

int lockWhole(int fd, short type)
{
    struct flock whole
    {
    };
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0)
        return 0;
    // POSIX lets a refused lock answer EACCES as well.
    return errno == EACCES ? EAGAIN : errno;
}

} // namespace

int lockWholeFile(int fd)
{
    return lockWhole(fd, F_WRLCK);
}

void unlockWholeFile(int fd)
{
    (void)lockWhole(fd, F_UNLCK);
}

int lockWholeFileShared(int fd)
{
    return lockWhole(fd, F_RDLCK);
}

EWholeFileLock wholeFileLock(int fd, ELocksAsked asked)
{
    // The system answers with a lock that the one asked about would meet: a write lock meets every other lock, a read
    // lock only write locks.
    struct flock whole
    {
    };
    whole.l_type = asked == ELocksAsked::Write ? F_RDLCK : F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &whole) != 0)
        return EWholeFileLock::Unknown;
    return whole.l_type == F_UNLCK ? EWholeFileLock::Free : EWholeFileLock::Held;
}

namespace {

// flock() with its own answer for a lock held elsewhere (EWOULDBLOCK is EAGAIN on Linux), tried again when a signal
// cuts it short.
int flockOnce(int fd, int operation)
{
    int result = 0;
    while ((result = ::flock(fd, operation | LOCK_NB)) != 0 && errno == EINTR) { }
    return result == 0 ? 0 : errno;
}

} // namespace

int flockWholeFile(int fd)
{
    return flockOnce(fd, LOCK_EX);
}

void unflockWholeFile(int fd)
{
    (void)flockOnce(fd, LOCK_UN);
}

bool exclusiveFlockHeld(int fd)
{
    int const err = flockOnce(fd, LOCK_SH);
    if (err == 0)
        unflockWholeFile(fd);
    return err == EAGAIN;
}

int syncFolder(int folder)
{
    int const flags = ::fcntl(folder, F_GETFL);
    if (flags < 0)
        return errno;
    if ((flags & O_PATH) != 0) {
        nimbral::io::CUniqueFd const readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!readable)
            return errno == EACCES ? 0 : errno;
        return syncFolder(readable.get());
    }
    // Some file systems (FUSE, network ones) cannot sync a folder and say so with EINVAL; there is nothing more to do.
    if (::fsync(folder) == 0 || errno == EINVAL)
        return 0;
    return errno;
}

int readExtendedAttributes(int fd, std::vector<std::pair<std::string, std::string>>& attributes)
{
    std::string const path = descriptorPath(fd);
    if (::access(path.c_str(), F_OK) != 0)
        return EOPNOTSUPP;
    char const* const source = path.c_str();
    int err = 0;
    std::vector<std::string> const names
        = attributeNames([source](char* list, std::size_t size) { return ::listxattr(source, list, size); }, err);
    attributes.clear();
    for (std::size_t at = 0; err == 0 && at < names.size(); ++at) {
        std::string value;
        char const* const name = names[at].c_str();
        if (attributeValue([&](char* v, std::size_t size) { return ::getxattr(source, name, v, size); }, value, err))
            attributes.emplace_back(names[at], std::move(value));
    }
    return err;
}

int copyExtendedAttributes(int from, int to)
{
    std::vector<std::pair<std::string, std::string>> wanted;
    int err = readExtendedAttributes(from, wanted);
    if (err != 0)
        return err;
    for (auto const& [name, value] : wanted) {
        // Capabilities were granted to the old program's bytes; any write to a file drops them, and so does this.
        if (name == kCapabilityAttribute)
            continue;
        std::string present;
        int missing = 0;
        if (attributeValue(
                [&](char* v, std::size_t size) { return ::fgetxattr(to, name.c_str(), v, size); }, present, missing)
            && present == value)
            continue;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return errno;
    }
    std::vector<std::string> const had
        = attributeNames([to](char* list, std::size_t size) { return ::flistxattr(to, list, size); }, err);
    if (err != 0)
        return err;
    for (std::string const& name : had) {
        bool const carried = name != kCapabilityAttribute
            && std::any_of(wanted.begin(), wanted.end(), [&name](auto const& w) { return w.first == name; });
        if (isSecurityLabel(name) || carried)
            continue;
        if (::fremovexattr(to, name.c_str()) != 0)
            return errno;
    }
    return 0;
}

bool overwriteNeedsRoom(int fd)
{
    struct statfs info
    {
    };
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case BTRFS_SUPER_MAGIC:
    case kZfsMagic:
    case kBcachefsMagic:
    case kNilfsMagic:
        return true;
    default:
        return false;
    }
}

int reserveSpace(int fd, off_t offset, off_t size, bool keepSize)
{
    if (size <= 0)
        return 0;
    if (::fallocate(fd, keepSize ? FALLOC_FL_KEEP_SIZE : 0, offset, size) == 0)
        return 0;
    int const err = errno;
    if (!isUnsupported(err))
        return err;
    off_t room = 0;
    int const unknown = freeRoom(fd, room);
    return unknown != 0 || room >= size ? 0 : ENOSPC;
}

int releaseSpace(int fd, off_t offset, off_t size)
{
    if (size <= 0 || ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, size) == 0)
        return 0;
    return isUnsupported(errno) ? EOPNOTSUPP : errno;
}

int freeRoom(int fd, off_t& bytes)
{
    struct statvfs info
    {
    };
    if (::fstatvfs(fd, &info) != 0)
        return errno;
    if (info.f_blocks == 0)
        return EOPNOTSUPP;
    bytes = static_cast<off_t>(info.f_bavail) * static_cast<off_t>(info.f_frsize);
    return 0;
}

namespace {

// The first number on the first line of a text file of the kernel's, or fallback where there is none.
unsigned long firstNumberOf(char const* path, unsigned long fallback)
{
    std::FILE* const file = nimbral::io::internal::openFileForReading(path);
    if (file == nullptr)
        return fallback;
    unsigned long number = fallback;
    if (std::fscanf(file, "%lu", &number) != 1)
        number = fallback;
    std::fclose(file);
    return number;
}

// Whether this process's user namespace maps uid to a user outside it: each line of uid_map is the first uid inside,
// the first outside and the count of a range.
bool mappedHere(uid_t uid)
{
    std::FILE* const map = nimbral::io::internal::openFileForReading("/proc/self/uid_map");
    if (map == nullptr)
        return true;
    bool mapped = false;
    unsigned long inside = 0;
    unsigned long outside = 0;
    unsigned long count = 0;
    while (!mapped && std::fscanf(map, "%lu %lu %lu", &inside, &outside, &count) == 3)
        mapped = uid >= inside && uid - inside < count;
    std::fclose(map);
    return mapped;
}

} // namespace

bool ownerOutsideNamespace(uid_t uid)
{
    constexpr unsigned long kUsualOverflowUid = 65534;
    return uid == firstNumberOf("/proc/sys/kernel/overflowuid", kUsualOverflowUid) && !mappedHere(uid);
}

unsigned newFileMode()
{
    // Reading the mask with umask(2) would set it for every thread for a moment; the kernel also reports it here.
    std::FILE* const status = nimbral::io::internal::openFileForReading("/proc/self/status");
    if (status == nullptr)
        return 0600;
    unsigned mode = 0600;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "Umask:", 6) == 0) {
            mode = 0660u & ~static_cast<unsigned>(std::strtoul(line + 6, nullptr, 8));
            break;
        }
    }
    std::fclose(status);
    return mode;
}

} // namespace thisapp::internal
