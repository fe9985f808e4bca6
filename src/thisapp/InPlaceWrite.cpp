#include "thisapp/InPlaceWrite.h"

#include "thisapp/FileSystemLinux.h"
#include "thisapp/JobCodes.h"
#include "thisapp/OutputPath.h"
#include "thisapp/SideFileName.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace thisapp::internal {

namespace {

using nimbral::gen::Result2;

constexpr std::size_t kCopyBufferBytes = 1 << 20;
constexpr auto kLockWait = std::chrono::minutes(1);
constexpr auto kLockPoll = std::chrono::milliseconds(50);

Result2 failed(int err)
{
    return {codes::OutputNotSaved, errnoResult(err)};
}

class CInPlaceWrite
{
public:
    CInPlaceWrite(SInPlaceTarget const& target, bool namedOnly, void (*step)(EInPlaceStep))
        : m_target(target)
        , m_namedOnly(namedOnly)
        , m_step(step)
    { }
    ~CInPlaceWrite();
    CInPlaceWrite(CInPlaceWrite const&) = delete;
    CInPlaceWrite& operator=(CInPlaceWrite const&) = delete;

    Result2 run(int from, off_t size);

private:
    Result2 openExisting();
    Result2 lock();
    Result2 stillAtItsName() const;
    Result2 reserve(off_t size);
    int openBackup();
    Result2 keepOld();
    Result2 overwrite(int from, off_t size);
    Result2 removeBackup();
    // 0 or the errno; step hears the moment after the first block.
    int copy(int from, int to, EInPlaceStep step);
    void tell(EInPlaceStep step) const
    {
        if (m_step != nullptr)
            m_step(step);
    }

    SInPlaceTarget const m_target;
    bool const m_namedOnly;
    void (*const m_step)(EInPlaceStep);
    int m_file = -1;
    struct stat m_old
    {
    };
    int m_backup = -1;
    std::string m_backupName;
    // The backup copy holds the only complete old contents: it stays, whatever happens next.
    bool m_backupNeeded = false;
    // Room reserved beyond the file's old end, given back unless the new contents took it.
    off_t m_reserved = 0;
};

CInPlaceWrite::~CInPlaceWrite()
{
    if (m_reserved > 0)
        releaseSpace(m_file, m_old.st_size, m_reserved);
    if (!m_backupName.empty() && !m_backupNeeded)
        ::unlinkat(m_target.folder, m_backupName.c_str(), 0);
    if (m_backup >= 0)
        ::close(m_backup);
    // Closing the file releases its lock.
    if (m_file >= 0)
        ::close(m_file);
}

Result2 CInPlaceWrite::run(int from, off_t size)
{
    Result2 result = openExisting();
    if (result.isOk())
        result = lock();
    if (result.isOk())
        result = reserve(size);
    if (result.isOk())
        result = keepOld();
    if (result.isOk())
        result = overwrite(from, size);
    if (result.isOk())
        result = removeBackup();
    return result;
}

// Opened for reading too, for the backup copy. O_NONBLOCK: should a FIFO have taken the file's name, the open does
// not wait for a reader (and the inode test refuses it).
Result2 CInPlaceWrite::openExisting()
{
    m_file = ::openat(m_target.folder, m_target.name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (m_file < 0)
        return errno == ENOENT ? Result2{codes::OutputChanged, {}}
                               : Result2{codes::OutputNotOpened, errnoResult(errno)};
    if (::fstat(m_file, &m_old) != 0)
        return {codes::OutputNotOpened, errnoResult(errno)};
    if (m_old.st_dev != m_target.device || m_old.st_ino != m_target.inode)
        return {codes::OutputChanged, {}};
    return {};
}

// One writer at a time: a second job waits until the first has put its contents in place, then writes its own.
Result2 CInPlaceWrite::lock()
{
    auto const end = std::chrono::steady_clock::now() + kLockWait;
    bool told = false;
    while (::flock(m_file, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return failed(errno);
        if (std::chrono::steady_clock::now() >= end)
            return {codes::OutputBusy, {}};
        if (!told)
            tell(EInPlaceStep::WaitingForLock);
        told = true;
        std::this_thread::sleep_for(kLockPoll);
    }
    // The job before this one may have put a new file at the name meanwhile; and the size to keep is now known.
    if (::fstat(m_file, &m_old) != 0)
        return failed(errno);
    return stillAtItsName();
}

Result2 CInPlaceWrite::stillAtItsName() const
{
    struct stat now
    {
    };
    if (::fstatat(m_target.folder, m_target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 && errno != ENOENT)
        return failed(errno);
    if (now.st_dev != m_target.device || now.st_ino != m_target.inode)
        return {codes::OutputChanged, {}};
    return {};
}

// Everything that can run out of room is reserved or measured here, before the file's first byte is overwritten.
Result2 CInPlaceWrite::reserve(off_t size)
{
    // Where writing over blocks takes new ones, they cannot be reserved ahead: the free room is measured instead,
    // before the backup copy takes any, and the new contents are asked for twice, for what the file system's
    // own figure leaves out (its records of the new blocks, old blocks it keeps while any part of them is in use).
    off_t room = 0;
    if (overwriteNeedsRoom(m_file) && freeRoom(m_file, room) == 0 && (room - m_old.st_size) / 2 < size)
        return failed(ENOSPC);
    int err = openBackup();
    if (err == 0)
        err = reserveSpace(m_backup, 0, m_old.st_size, false);
    if (err == 0 && size > m_old.st_size) {
        m_reserved = size - m_old.st_size;
        err = reserveSpace(m_file, m_old.st_size, m_reserved, true);
    }
    return err == 0 ? Result2{} : failed(err);
}

// An unnamed file goes with the process, should it be killed before the copy is complete; a named one (where there
// are no unnamed files) is removed by the destructor.
int CInPlaceWrite::openBackup()
{
    int const err = m_namedOnly ? EOPNOTSUPP : openUnnamedFile(m_target.folder, m_backup);
    if (err != EOPNOTSUPP)
        return err;
    return createSideFile(m_target.folder, m_target.name, kBackupMark, m_backup, m_backupName);
}

Result2 CInPlaceWrite::keepOld()
{
    int err = copy(m_file, m_backup, EInPlaceStep::CopyingOld);
    if (err == 0 && ::fsync(m_backup) != 0)
        err = errno;
    if (err == 0 && m_backupName.empty())
        err = nameSideFile(m_backup, m_target.folder, m_target.name, kBackupMark, m_backupName);
    if (err == 0)
        err = syncFolder(m_target.folder);
    if (err != 0)
        return failed(err);
    m_backupNeeded = true;
    tell(EInPlaceStep::OldKept);
    return {};
}

// The kernel takes set-id bits off a file written by a process without the right to keep them; the owner puts them
// back once the file is complete (for anyone else they are lost, as with any write).
Result2 CInPlaceWrite::overwrite(int from, off_t size)
{
    // The room reserved beyond the end is the new contents' now, even where they are cut short.
    m_reserved = 0;
    int err = copy(from, m_file, EInPlaceStep::WritingNew);
    if (err == 0)
        tell(EInPlaceStep::BeforeTruncate);
    if (err == 0 && ::ftruncate(m_file, size) != 0)
        err = errno;
    struct stat written
    {
    };
    if (err == 0 && ::fstat(m_file, &written) == 0 && written.st_mode != m_old.st_mode)
        ::fchmod(m_file, m_old.st_mode & 07777);
    if (err == 0 && ::fsync(m_file) != 0)
        err = errno;
    return err == 0 ? Result2{} : failed(err);
}

Result2 CInPlaceWrite::removeBackup()
{
    tell(EInPlaceStep::BeforeBackupRemoved);
    if (::unlinkat(m_target.folder, m_backupName.c_str(), 0) != 0)
        return failed(errno);
    m_backupNeeded = false;
    m_backupName.clear();
    int const err = syncFolder(m_target.folder);
    return err == 0 ? Result2{} : failed(err);
}

int CInPlaceWrite::copy(int from, int to, EInPlaceStep step)
{
    std::vector<char> buffer(kCopyBufferBytes);
    for (off_t offset = 0;;) {
        ssize_t const got = ::pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        for (ssize_t put = 0; put < got;) {
            ssize_t const count = ::pwrite(to, buffer.data() + put, static_cast<std::size_t>(got - put), offset + put);
            if (count < 0)
                return errno;
            put += count;
        }
        if (offset == 0)
            tell(step);
        offset += got;
    }
}

} // namespace

Result2 writeInPlace(SInPlaceTarget const& target, int from, off_t size, bool namedOnly, void (*step)(EInPlaceStep))
{
    return CInPlaceWrite(target, namedOnly, step).run(from, size);
}

} // namespace thisapp::internal
