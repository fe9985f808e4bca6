#pragma once

#include "err/Result.h"
#include "io/UniqueFd.h"
#include "thisapp/FileIdentity.h"
#include "thisapp/LockHolder.h"

#include <optional>
#include <string>

namespace thisapp::internal {

// Tells a job of this program from any other holder of a file, and keeps a second job from writing a file in place
// while one does where the file's file system has no file locks (hasNoLocks, FileSystemLinux.h): a Unix socket bound
// to a name made of the file's device and inode in the kernel's abstract namespace ("quorvane-write-<device>-<inode>").
// A job writing a file in place takes it before any lock, and holds it as long as its locks. That name belongs to the
// system, not to the file system: it leaves nothing on the disk, no file can be planted in its place, every user's
// job sees it, and the kernel drops it with the socket, when the holder lets go or its process ends, however it ends
// (a killed job blocks no later one). It is seen only on this computer (in its network namespace, to be exact): a job
// on another computer that writes the same file over the network is not kept out where there are no locks, and where
// there are, its lock is told as another program's. Any process may bind such a name; one that holds it for a file it
// has no business with can only make jobs wait for that file, or refuse it.
class CWriteClaim
{
public:
    // Claims file for this holder: 0, EADDRINUSE while another holds the claim (in this process too), or the errno
    // of the socket or the bind. A holder that holds a claim already lets it go first. The destructor lets go.
    int take(SFileId const& file);

private:
    nimbral::io::CUniqueFd m_socket;
};

// Who writes the regular file open for reading as fd now. Another job, where someone holds the file's write claim:
// every job writing a file in place holds it, beside its locks (and so does a job for its new output until it ends).
// Another program, where a write lock is held on it without the claim: a record lock of any process or open file
// description (fcntl, lockf), or an exclusive flock() lock. A read lock alone, as a reader or a backup tool may hold,
// means nobody writes it. Takes nothing that stays: a shared flock() lock for a moment, on fd's own open file
// description, which must be fd's alone and hold no lock (see exclusiveFlockHeld, FileSystemLinux.h). Empty where
// nobody writes it, or where it cannot be told.
std::optional<ELockHolder> writerOf(int fd);

// writerOf the regular file at name in folder, opened for reading only (without following a link, without blocking
// on a FIFO); empty where it cannot be opened, or is no regular file.
std::optional<ELockHolder> writerOf(int folder, std::string const& name);

// The refusal of a job whose existing output writer writes now (writerOf): codes::OutputBeingWritten for another job,
// codes::OutputLockedByProgram for another program; {} for nobody.
nimbral::gen::Result writtenNowRefusal(std::optional<ELockHolder> writer);

} // namespace thisapp::internal
