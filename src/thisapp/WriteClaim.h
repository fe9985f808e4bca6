#pragma once

#include "io/UniqueFd.h"
#include "thisapp/FileIdentity.h"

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

// Whether a job writes the regular file at name in folder in place now: another open file description (or another
// process) holds a write lock on it, or, where its file system has no such locks, someone holds its write claim. A
// read lock alone, as a reader or a backup tool may hold, means nobody writes it. Opens the file for reading only
// (without following a link, without blocking on a FIFO) and takes nothing; false where it cannot be told (it cannot
// be opened, or is no regular file).
bool isBeingWritten(int folder, std::string const& name);

} // namespace thisapp::internal
