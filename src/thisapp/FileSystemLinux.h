#pragma once

#include "io/UniqueFd.h"

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>
#include <vector>

// The file-system calls of the job output that differ between systems; this file holds their Linux form. Names are
// taken relative to the descriptor of the folder that holds them (openat, linkat, renameat), so a folder swapped for
// a link while a job runs cannot redirect them. Every function gives 0 or the errno of the refusal.
namespace thisapp::internal {

// What the file system says of name in folder (of folder's own file where name is empty: a descriptor, which may be
// opened with O_PATH), as fstatat with flags (AT_SYMLINK_NOFOLLOW ...) gives it, but asked of the file system afresh
// (statx with AT_STATX_FORCE_SYNC) rather than answered from what the system keeps of it: a network or FUSE file
// system (bindfs) answers for about a second with the link count it had before a link or an unlink. Every decision
// that rests on a link count asks this. Where the system has no statx, fstatat answers.
int statFresh(int folder, std::string const& name, int flags, struct stat& out);

// The path under /proc through which fd's file is reached: linked without special privileges, or its attributes read
// where fd was opened with O_PATH.
std::string descriptorPath(int fd);

// Opens a file without a name (O_TMPFILE) in the folder, readable and writable by its owner alone: it gets a name
// only when it is complete, and the system removes it when the process ends before that, however it ends. EOPNOTSUPP
// where the file system (or the system: no /proc to name it through) offers no such file.
int openUnnamedFile(int folder, nimbral::io::CUniqueFd& fd);

// Names the unnamed file of fd in the folder (linkat from /proc/self/fd). EEXIST when something (a link included) is
// at name: an existing file is never replaced this way.
int nameUnnamedFile(int fd, int folder, std::string const& name);

// Renames from to to in the folder unless something (a file, a folder, a link) is at to already (RENAME_NOREPLACE,
// or a hard link and an unlink where the file system has no such rename). EEXIST when to exists. linked, if given: set
// where the rename was that link and that unlink: a file system may keep a name unlinked while the file is open,
// hidden, until the file's last close (libfuse's ".fuse_hidden*", NFS's ".nfs*"), and only then take it away.
int renameNoReplace(int folder, std::string const& from, std::string const& to, bool* linked = nullptr);

// Takes a write lock on the whole of fd's file that belongs to fd's open file description (F_OFD_SETLK): it conflicts
// with the same lock through any other description, in this process too, and goes when the last descriptor of the
// description closes, however the process ends. Does not wait: EAGAIN when another description holds a lock there.
// fd must be open for writing (EBADF otherwise).
int lockWholeFile(int fd);

// Lets go of the record lock that lockWholeFile took on fd's open file description.
void unlockWholeFile(int fd);

// Whether err, from lockWholeFile, says that fd's file system offers no such locks at all (ENOLCK, EINVAL,
// EOPNOTSUPP or ENOSYS, as some network and FUSE file systems answer), rather than that another holds one.
bool hasNoLocks(int err);

// Takes a read lock on the whole of fd's file, on fd's open file description, as lockWholeFile does a write lock: it
// needs only a descriptor open for reading, and refuses as long as another description holds a write lock there (a
// living job), while a write lock asked for through any other description is refused as long as this one is held.
int lockWholeFileShared(int fd);

// What another open file description (or another process's classic lock) holds on fd's file, asked (F_OFD_GETLK)
// without taking anything, so fd may be open for reading only.
enum class EWholeFileLock
{
    // No other description holds a lock of the kind asked about there.
    Free,
    // Another description holds one.
    Held,
    // The system cannot tell (a file system without such locks).
    Unknown,
};
// Which locks wholeFileLock asks about, anywhere in the file.
enum class ELocksAsked
{
    // Any lock, read or write: someone holds the file (a living job its side file, or a job about to remove it).
    Any,
    // Write locks only: someone writes the file. A read lock, as a reader or a backup tool may take, writes nothing.
    Write,
};
EWholeFileLock wholeFileLock(int fd, ELocksAsked asked = ELocksAsked::Any);

// Programs lock files in a second way beside record locks: flock(). On local file systems the two never meet, so a
// program that holds a flock() lock is seen by neither lockWholeFile nor wholeFileLock. Some network file systems
// make a flock() lock a record lock of the same description (NFS, with the same owner as lockWholeFile's), and some
// a lock that meets the description's own record lock (SMB): the three below keep to what is safe on all of them.

// Takes an exclusive flock() lock on fd's open file description without waiting: 0, EAGAIN while another description
// holds one of either kind (or, where the file system makes it a record lock, a record lock that meets it), or the
// errno of a file system that offers none (hasNoLocks) or of another failure. It goes with the description's last
// descriptor, however the process ends.
int flockWholeFile(int fd);

// Lets go of the flock() lock of fd's open file description. Only while the description holds no record lock: where
// the file system makes a flock() lock a record lock of the same owner, this lets go of that one too.
void unflockWholeFile(int fd);

// Whether another open file description holds an exclusive flock() lock on fd's file: asked, since nothing else can
// ask, by taking a shared one on fd's own description for a moment. fd: open for reading, holding no lock of its own
// (see unflockWholeFile). False where nobody does, or where it cannot be told.
bool exclusiveFlockHeld(int fd);

// Writes the folder's entries to the disk, so that a name made or changed in it survives a power cut. A folder opened
// with O_PATH is opened again for reading to be flushed; one that may not be read (written and searched only) cannot
// be flushed at all, and its entries reach the disk with the file system's next commit of its own.
int syncFolder(int folder);

// The extended attributes of fd's file (which may be opened with O_PATH), name and value, read through /proc/self/fd,
// never by a path that could name another file by now. EOPNOTSUPP where there is no /proc: the attributes are then
// unknown, and cannot be carried to another file.
int readExtendedAttributes(int fd, std::vector<std::pair<std::string, std::string>>& attributes);

// Gives to the extended attributes of from (as readExtendedAttributes reads them) that it lacks or holds with
// another value: a user's own attributes, the access lists (system.posix_acl_*). Capabilities (security.capability)
// are never given: they belong to the old contents, as any write to a file takes them off. Attributes from does not
// have are taken off to, except security labels, which the system gives every new file. An attribute that is the same
// on both (the security label of most files) is left alone. The errno of the first that cannot be read, set or taken
// off.
int copyExtendedAttributes(int from, int to);

// True on the copy-on-write file systems known by their magic (btrfs, ZFS, bcachefs, NILFS): writing over a file
// there takes new blocks, as much free room as its new contents, which cannot be reserved ahead. Everywhere else
// (ext2/3/4, XFS, tmpfs, ...) a file's blocks are overwritten where they are.
bool overwriteNeedsRoom(int fd);

// Allocates size bytes of fd's file from offset (fallocate), holes included, so that writing there later does not run
// out of room on file systems that write a file's blocks where they are (not on copy-on-write ones: see
// overwriteNeedsRoom). keepSize: the file's size stays as it is (room beyond its end). ENOSPC when there is no room.
// Where the file system cannot allocate ahead, only the free room it reports is compared with size, which promises
// nothing; where it reports none (freeRoom), nothing is refused.
int reserveSpace(int fd, off_t offset, off_t size, bool keepSize);

// Gives back the room of fd's file from offset on size bytes (a hole punched there, the file's size kept): room that
// reserveSpace took in a hole or beyond the end. 0 or the errno; EOPNOTSUPP where holes cannot be punched.
int releaseSpace(int fd, off_t offset, off_t size);

// The room left for ordinary users on the file system of fd, in bytes. EOPNOTSUPP where the file system gives no
// figures at all (ramfs, a tmpfs without a size: every count 0), so that nothing is refused on them.
int freeRoom(int fd, off_t& bytes);

// Whether uid is how this process sees an owner from outside its user namespace: the overflow uid
// (/proc/sys/kernel/overflowuid, 65534 most often), where the namespace maps only some users (a sandbox, a rootless
// container) and not that one. Such an owner is someone the system knows but this process cannot name: root outside
// (the owner of /dev/stdout in a sandbox) and every other user outside alike, who cannot be told apart; nobody inside
// the namespace can make a file of theirs. False in the system's first namespace, where every user is mapped.
bool ownerOutsideNamespace(uid_t uid);

// The permission bits a file created now with mode 0660 would get, as the output streams create files: 0660 less
// the process's creation mask. Owner-only (0600) when the mask cannot be read.
unsigned newFileMode();

} // namespace thisapp::internal
