#pragma once

#include "err/Result.h"

#include <string>
#include <sys/types.h>

namespace thisapp::internal {

// The moments of a write in place, in their order, for tests that stop or kill a job there.
enum class EInPlaceStep
{
    // Another job holds the file's lock; this one waits.
    WaitingForLock,
    // Some of the old contents are in the backup copy.
    CopyingOld,
    // The backup copy is complete, named and on the disk.
    OldKept,
    // Some of the new contents are written over the old.
    WritingNew,
    // The new contents are written; the file still has its old length.
    BeforeTruncate,
    // The file holds the new contents on the disk; the backup copy is about to go.
    BeforeBackupRemoved,
};

// Where the existing output is: its name in the folder opened as folder, and the file found there when the job
// started (device and inode), the only file written.
struct SInPlaceTarget
{
    int folder = -1;
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
};

// Writes the size bytes of from over an existing file that must keep its inode (other hard links, an owner or
// attributes a new file cannot get), so that a crash at any moment leaves the old contents complete, in the file or
// in its backup copy "<name>.quorvane-backup-XXXXXXXX", or the new contents complete in the file:
//   1. the file is opened without following a link or creating anything, and must be the file found at the start;
//      an exclusive flock keeps a second job out until this one is done (it waits for at most a minute);
//   2. room for the backup copy, for the file's growth and, where writing over blocks takes new ones (btrfs), twice
//      the new contents is made sure of before anything is touched; a full disk refuses with {5,209},{3,ENOSPC},
//      every name as it was and what was reserved given back;
//   3. the old contents are copied into an unnamed file (O_TMPFILE), flushed, linked to the backup name and the
//      folder flushed;
//   4. the new contents are written over the old, the file cut to their length and flushed;
//   5. the backup copy is removed and the folder flushed.
// {5,212} when the file is no longer at its name, {5,213} + {3, errno} when it cannot be opened for reading and
// writing, {5,214} when another job keeps it locked, {5,209} + {3, errno} when a step fails (the backup copy stays
// once the file was touched). namedOnly: the backup copy is named from the start, as where no unnamed file can be
// made. step, when set, hears each step.
nimbral::gen::Result2 writeInPlace(
    SInPlaceTarget const& target, int from, off_t size, bool namedOnly, void (*step)(EInPlaceStep));

} // namespace thisapp::internal
