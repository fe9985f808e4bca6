#pragma once

#include "err/Result.h"
#include "io/UniqueFd.h"
#include "thisapp/FileIdentity.h"
#include "thisapp/LockHolder.h"

#include <optional>
#include <string>

namespace thisapp::internal {

// Keeps a second job from writing a file in place while one does, where the file's file system has no file locks
// (hasNoLocks, FileSystemLinux.h): a Unix socket bound to a name made of the file's device and inode in the kernel's
// abstract namespace ("quorvane-write-<device>-<inode>"). That name belongs to the system, not to the file system: it
// leaves nothing on the disk, no file can be planted in its place, every user's job sees it, and the kernel drops it
// with the socket, when the holder lets go or its process ends, however it ends (a killed job blocks no later one).
// It keeps out only the jobs of this computer (of its network namespace, to be exact): a job on another computer
// that writes the same file over the network is not seen. Any process may bind such a name; one that holds it for a
// file it has no business with can only make jobs wait for that file, or refuse it.
class CWriteClaim
{
public:
    // Claims file for this holder: 0, EADDRINUSE while another holds the claim (in this process too), or the errno
    // of the socket or the bind. A holder that holds a claim already lets it go first. The destructor lets go.
    int take(SFileId const& file);

private:
    nimbral::io::CUniqueFd m_socket;
};

// Who writes the regular file open for reading as fd now: another job, where another open file description holds a
// write lock on it (jobs lock theirs so) or, where its file system has no such locks, someone holds its write claim;
// another program, where a process holds a classic write lock on it. A read lock alone, as a reader or a backup tool
// may hold, means nobody writes it. Takes nothing; empty where nobody writes it, or where it cannot be told.
std::optional<ELockHolder> writerOf(int fd);

// writerOf the regular file at name in folder, opened for reading only (without following a link, without blocking
// on a FIFO); empty where it cannot be opened, or is no regular file.
std::optional<ELockHolder> writerOf(int folder, std::string const& name);

// Whose lock keeps a write lock on the file open as fd from being taken now (lockWholeFile refused it): another job's
// write lock of an open file description, or another program's lock (a read lock of any kind, or a process's classic
// write lock). Empty where it cannot be told, or the lock has gone meanwhile.
std::optional<ELockHolder> lockHolderOf(int fd);

// The refusal of a job whose existing output writer writes now (writerOf): codes::OutputBeingWritten for another job,
// codes::OutputLockedByProgram for another program; {} for nobody.
nimbral::gen::Result writtenNowRefusal(std::optional<ELockHolder> writer);

} // namespace thisapp::internal
