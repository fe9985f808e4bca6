#include "thisapp/JobOutput.h"

#include "thisapp/FileSystemLinux.h"
#include "thisapp/JobCodes.h"
#include "thisapp/OutputPath.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace thisapp::internal {

namespace {

using nimbral::gen::Result;
using nimbral::gen::Result2;

constexpr char kTemporaryMark[] = ".quorvane-partial-";
constexpr int kRandomLength = 8;
constexpr int kCreateAttempts = 100;
// The longest file name most file systems take.
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kCopyBufferBytes = 1 << 20;

SJobOutputTestHooks g_testHooks;

// The name as far as it fits beside the mark and the random part, cut at a character boundary of UTF-8.
std::string shortenedName(std::string name)
{
    std::size_t const room = kMaxNameBytes - (sizeof(kTemporaryMark) - 1) - kRandomLength;
    if (name.size() <= room)
        return name;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.resize(cut);
    return name;
}

// "<folder>/<name>.quorvane-partial-<random>": beside the output (a rename never crosses file systems), and named
// so that one left behind by a killed process says whose it is.
std::string temporaryName(std::string const& target)
{
    static char const alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(alphabet) - 2);

    std::string name = shortenedName(target.substr(target.rfind('/') + 1)) + kTemporaryMark;
    for (int i = 0; i < kRandomLength; ++i)
        name += alphabet[pick(random)];
    return folderOf(target) + "/" + name;
}

// Renaming a new file over this one would lose what it carries beside its bytes: the contents seen through its
// other hard links, its owner and group (another user's file in a sticky folder may not even be renamed over),
// set-id and sticky bits, extended attributes. ours is the new file, which has the owner and group the system gives
// a file made in this folder now.
bool mustWriteInPlace(struct stat const& existing, struct stat const& ours, std::string const& path)
{
    if (!S_ISREG(existing.st_mode))
        return false;
    return existing.st_nlink > 1 || existing.st_uid != ours.st_uid || existing.st_gid != ours.st_gid
        || (existing.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) != 0 || hasExtendedAttributes(path);
}

// 0 or the errno.
int copyData(int from, int to)
{
    std::vector<char> buffer(kCopyBufferBytes);
    off_t offset = 0;
    for (;;) {
        ssize_t const got = ::pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        offset += got;
        for (ssize_t put = 0; put < got;) {
            ssize_t const count = ::write(to, buffer.data() + put, static_cast<std::size_t>(got - put));
            if (count < 0)
                return errno;
            put += count;
        }
    }
}

// What a failure to name the finished output means: {5,208} when a file appeared at a name that may not be
// replaced.
Result2 namingFailure(int err, bool mayReplace)
{
    if (err == EEXIST && !mayReplace)
        return {codes::OutputExists, {}};
    return {codes::OutputNotMoved, errnoResult(err)};
}

bool clearNonBlocking(int fd)
{
    int const flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

} // namespace

void setJobOutputTestHooks(SJobOutputTestHooks const& hooks)
{
    g_testHooks = hooks;
}

CJobOutput::~CJobOutput()
{
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

Result CJobOutput::open(std::string const& outputPath, bool mayReplace)
{
    m_mayReplace = mayReplace;
    struct stat info
    {
    };
    if (::lstat(outputPath.c_str(), &info) == 0) {
        // Nothing at the path is touched without the rewrite choice: no file, device or link, not even a link that
        // leads nowhere.
        if (!mayReplace)
            return codes::OutputExists;
    } else if (errno != ENOENT) {
        return errnoResult(errno);
    }
    Result const followed = followOutputLinks(outputPath, m_target);
    if (followed.isSet())
        return followed;
    if (::stat(m_target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return openDirect(info.st_mode);
    return openTemporary();
}

Result CJobOutput::openDirect(unsigned type)
{
    // Opening a FIFO that no program reads would wait, out of reach of Stop; without blocking it is refused at once.
    int const fd = ::open(m_target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENXIO && S_ISFIFO(type) ? codes::OutputNotRead : errnoResult(errno);
    // Writes wait for a slow reader as they would on any pipe.
    if (!clearNonBlocking(fd)) {
        int const err = errno;
        ::close(fd);
        return errnoResult(err);
    }
    m_direct = true;
    return m_stream.adopt(fd);
}

Result CJobOutput::openTemporary()
{
    m_folder = folderOf(m_target);
    int fd = -1;
    int const err = g_testHooks.namedTemporaryOnly ? EOPNOTSUPP : openUnnamedFile(m_folder, fd);
    if (err == EOPNOTSUPP)
        return openNamedTemporary();
    if (err != 0)
        return errnoResult(err);
    m_fd = fd;
    return m_stream.adopt(fd);
}

Result CJobOutput::openNamedTemporary()
{
    int err = EEXIST;
    for (int attempt = 0; attempt < kCreateAttempts && err == EEXIST; ++attempt) {
        std::string const name = temporaryName(m_target);
        // Readable too: a file that must be written in place is copied from here.
        int const fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_temporary = name;
            m_fd = fd;
            return m_stream.adopt(fd);
        }
        err = errno;
    }
    return errnoResult(err);
}

nimbral::io::internal::IOStream<char>& CJobOutput::stream()
{
    return m_stream;
}

Result2 CJobOutput::commit()
{
    if (m_direct)
        return {};
    if (g_testHooks.beforeCommit != nullptr)
        g_testHooks.beforeCommit();

    struct stat ours
    {
    };
    if (::fstat(m_fd, &ours) != 0)
        return {codes::OutputNotSaved, errnoResult(errno)};
    struct stat existing
    {
    };
    bool const exists = m_mayReplace && ::lstat(m_target.c_str(), &existing) == 0;
    if (exists && mustWriteInPlace(existing, ours, m_target))
        return copyIntoExisting(ours.st_size);

    // A replaced file keeps its permissions; a new one gets those the output streams give a file they create. File
    // systems without Unix permissions (FAT) refuse this; the output is no less complete for it.
    m_stream.setPermissions(exists && S_ISREG(existing.st_mode) ? existing.st_mode & 0777u : newFileMode());
    Result const saved = m_stream.sync();
    if (saved.isSet())
        return {codes::OutputNotSaved, saved};
    Result2 const named = m_temporary.empty() ? nameUnnamed() : renameNamed();
    if (named.isSet())
        return named;
    int const err = syncFolder(m_folder);
    if (err != 0)
        return {codes::OutputNotSaved, errnoResult(err)};
    return {};
}

// The existing file stays the same file, opened for writing only now that the job has succeeded. Room for the
// new contents is reserved before its first byte is overwritten, so a full disk refuses the copy and leaves the file
// as it was; a crash can then cut short only the copy of a complete output.
Result2 CJobOutput::copyIntoExisting(off_t size)
{
    int const to = ::open(m_target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (to < 0)
        return {codes::OutputNotMoved, errnoResult(errno)};
    int err = reserveSpace(to, size);
    if (err == 0)
        err = copyData(m_fd, to);
    if (err == 0 && ::ftruncate(to, size) != 0)
        err = errno;
    if (err == 0 && ::fsync(to) != 0)
        err = errno;
    if (::close(to) != 0 && err == 0)
        err = errno;
    if (err != 0)
        return {codes::OutputNotSaved, errnoResult(err)};
    return {};
}

Result2 CJobOutput::nameUnnamed()
{
    if (!m_mayReplace) {
        int const err = nameUnnamedFile(m_fd, m_target);
        return err == 0 ? Result2{} : namingFailure(err, m_mayReplace);
    }
    // A name of its own first, then a rename over the output: the output path holds one complete file throughout.
    std::string fresh;
    int err = EEXIST;
    for (int attempt = 0; attempt < kCreateAttempts && err == EEXIST; ++attempt) {
        fresh = temporaryName(m_target);
        err = nameUnnamedFile(m_fd, fresh);
    }
    if (err != 0)
        return {codes::OutputNotMoved, errnoResult(err)};
    if (::rename(fresh.c_str(), m_target.c_str()) != 0) {
        err = errno;
        ::unlink(fresh.c_str());
        return {codes::OutputNotMoved, errnoResult(err)};
    }
    return {};
}

Result2 CJobOutput::renameNamed()
{
    int const err = m_mayReplace ? (::rename(m_temporary.c_str(), m_target.c_str()) == 0 ? 0 : errno)
                                 : renameNoReplace(m_temporary.c_str(), m_target.c_str());
    if (err != 0)
        return namingFailure(err, m_mayReplace);
    m_temporary.clear();
    return {};
}

} // namespace thisapp::internal
