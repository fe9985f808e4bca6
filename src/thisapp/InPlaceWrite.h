#pragma once

#include "err/Result.h"
#include "thisapp/FileIdentity.h"
#include "thisapp/InPlaceLock.h"
#include "thisapp/InPlaceStep.h"

#include <functional>
#include <string>
#include <sys/types.h>

namespace thisapp::internal {

class COutputLeft;
struct SOutputHooks;

// Where the existing output is: its name in the folder opened as folder, and the file found there when the job
// started, the only file written.
struct SInPlaceTarget
{
    int folder = -1;
    std::string name;
    SFileId file;
};

// What a write in place asks of and tells the job it belongs to while it runs; any callback may be empty.
struct SInPlaceWatch
{
    // True once the job is to stop.
    std::function<bool()> stopRequested;
    // What the wait for the file's lock tells (SLockWatch, InPlaceLock.h), held here whole so that the write hands it
    // on as it is. Its progress is the whole write's, 0 to 100: 0 while it waits for the lock, then the backup copy,
    // the new contents and their comparison in turn.
    SLockWatch lock;
    // Told once the file holds the new contents on the disk and its backup copy is gone (or kept, where it could not
    // be removed), while this write still holds the file (its lock or claim): what stands beside it can be judged
    // against this write before another job may make a copy of the new contents.
    std::function<void()> writtenWhole;
    // Where the write leaves its record of the file as it left it (OutputWritten.h): the watch begins before the new
    // contents are written over the old, the write's own changes (the new contents and the cut, found afterwards to
    // be what the job wrote, the mode, the "whole" mark, its close) are taken as its own, and the record follows the
    // "whole" mark. Null: none is kept.
    COutputLeft* left = nullptr;
};

// Writes the size bytes of from over an existing file that must keep its inode (other hard links, an owner or
// attributes a new file cannot get), so that a failure or Stop leaves the old contents in the file, and a crash at
// any moment leaves them complete in the file or in its backup copy "<name>.quorvane-backup-XXXXXXXX", or the new
// contents complete in the file:
//   1. the file is opened without following a link or creating anything (codes::OutputNotOpened + {3, errno} when it
//      cannot be opened for reading and writing; another program's lease on it is waited for as a blocking open
//      would, codes::OutputHeldByProgram where its holder has not let go within the kernel's lease-break-time, and
//      Stop ends that wait), and must be the file found at the start (codes::OutputChanged); the
//      file's write claim (WriteClaim.h), then an exclusive flock() lock and an exclusive record lock on its open file
//      description keep a second job out, in this process too, until this one is done, the claim let go last (it
//      waits for at most a minute, holding the claim but no lock meanwhile, codes::OutputBusy after that, or
//      codes::OutputBusyByProgram where the last holder was another program, and ends at once on Stop; a lock of either
//      kind that another program holds, a read lock included, is waited for the same way, a write under it changing
//      what that program reads, and watch.lock.waitingFor hears whose lock it waits for: another job's where that job
//      holds the claim, else another program's); both kinds are kept, except where the file system makes the two meet
//      (SMB): there the record lock alone, which keeps every flock() out too; where the file system has no record
//      locks, the claim keeps out the jobs of this computer the same way, and watch.lock.withoutFileLocks hears it;
//      where no claim can be made for another reason than another holder (a sandbox that refuses Unix sockets), the
//      write goes on without one, and where it has no record locks either, watch.lock.withoutFileLocks hears that;
//   2. the room the new contents take is reserved in the file from its start, holes included (where writing over
//      blocks takes new ones, as on btrfs, the free room is measured instead); a full disk refuses with
//      codes::OutputNotSaved + {3, ENOSPC}, every name as it was and what was reserved given back;
//   3. the old contents are copied, holes kept, into a new side file of this process's user, readable by that user
//      alone (unnamed, else under the partial mark: see SideFileName.h), on several threads, each block read once
//      for the copy and for the digest of the very bytes written into it (CDigestedCopy, ContentsDigest.h), which
//      records where it came from and what it holds (kBackupOriginMark, ContentsMarks.h), flushed, and only then
//      given the backup name (never replacing anything) and the folder flushed;
//   4. the file's contents mark (kContentsMark) says that it is being written over, with the digest of its last whole
//      contents (those the copy holds, unless an earlier killed job left the file incomplete and that job's copies
//      stand, or lie where they cannot be reached: that job's mark then stays, and this copy is one of the
//      incomplete file where it holds other contents; fileIncomplete, LeftBackups.h), and is flushed; the new contents
//      are written over the old, the file cut to their length and flushed, then read back and compared with the
//      job's own copy of them (from), since a program that ignores locks may write into it meanwhile
//      (codes::OutputWrittenMeanwhile where it does not hold them or has another length), and only then marked as
//      written whole and flushed again;
//   5. the backup copy is removed (with a partial name it kept, where the file system's rename left one) and the
//      folder flushed; failures here are logged, the job having succeeded, and the copy then keeps its backup name.
//      watch.writtenWhole hears the end, while the file is still held.
// A step that fails is codes::OutputNotSaved + {3, errno}, a Stop codes::Stopped (heard in the copies and the
// comparison). Before the first byte is
// overwritten, whatever ends the write (an exception included) gives back the room reserved: the old holes, and what
// lies beyond the old end, cut off at the old length (only while the write holds the file's lock: under the write
// claim alone any program may write the file meanwhile, and the room stays reserved). From the first byte
// overwritten to the end of 4, any failure or
// Stop copies the backup back over the file (same inode, every name), cuts it to its old length, which gives back the
// room reserved, flushes it and only then removes the backup copy; where that fails too the backup copy stays and the
// result is codes::OutputInBackup with the first failure's cause. The put-back says "rewriting" before it writes,
// and the contents mark goes back as it was only once the old contents are on the disk.
// An exception (from a callback of watch, a hook, memory running out) goes on to the caller; from the first byte
// overwritten until the new contents are on the disk it first puts the old contents back where it can, and the
// backup copy stays.
// hooks: the tests' moments (OutputHooks.h), null in the program.
nimbral::gen::Result2 writeInPlace(
    SInPlaceTarget const& target, int from, off_t size, SInPlaceWatch const& watch, SOutputHooks const* hooks);

} // namespace thisapp::internal
