#include "thisapp/ReadLease.h"

#include "thisapp/FileSystemLinux.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

namespace thisapp::internal {

CReadLease::ETaken CReadLease::take(int entry)
{
    release();
    // Only a regular file is opened: opening a FIFO would let a writer waiting on it go on, and opening a device may
    // act on it. Leases are for regular files alone anyway.
    struct stat info
    {
    };
    if (::fstat(entry, &info) != 0 || !S_ISREG(info.st_mode))
        return ETaken::Unavailable;
    // O_NONBLOCK: where another program holds a write lease on the file, the open is refused at once rather than
    // waiting for that program to let go; the refusal itself asks it to.
    nimbral::io::CUniqueFd file(::open(descriptorPath(entry).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file)
        return errno == EWOULDBLOCK ? ETaken::HeldByWriter : ETaken::Unavailable;
    // A program that opens the file for writing while the lease is held breaks it, and the kernel tells the holder
    // by SIGIO, whose default ends the process. SIGURG is told instead: ignored unless a handler is installed.
    if (::fcntl(file.get(), F_SETSIG, SIGURG) != 0)
        return ETaken::Unavailable;
    if (::fcntl(file.get(), F_SETLEASE, F_RDLCK) != 0)
        return errno == EAGAIN ? ETaken::HeldByWriter : ETaken::Unavailable;
    m_file = std::move(file);
    return ETaken::Held;
}

bool CReadLease::broken() const
{
    // While a break is pending the kernel answers with the lease the breaker waits for (none); once the break time
    // has run out, there is none either.
    return m_file && ::fcntl(m_file.get(), F_GETLEASE) != F_RDLCK;
}

void CReadLease::release()
{
    if (!m_file)
        return;
    (void)::fcntl(m_file.get(), F_SETLEASE, F_UNLCK);
    m_file.reset();
}

} // namespace thisapp::internal
