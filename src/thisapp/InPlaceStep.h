#pragma once

namespace thisapp::internal {

// How far a write in place has come, in order: what a failure undoes, and what stays, follows from it. Hooks hear
// the steps marked "moment" (SOutputHooks::atInPlaceStep, OutputHooks.h).
enum class EInPlaceStep
{
    Start,
    // The file is open, and is the file found at the start.
    Opened,
    // Moment: another job holds the file's lock (or its write claim, where the file system has no locks); this one
    // waits.
    WaitingForLock,
    // This job holds the file's lock (or its write claim), and the file is still at its name.
    Locked,
    // The room the new contents take is reserved in the file (or measured, where it cannot be reserved ahead); a
    // reservation that fails may have taken part of it, so the step begins before the reservation does.
    Reserved,
    // Moment: some of the old contents are in the backup copy, which has no backup name yet.
    CopyingOld,
    // Moment: the backup copy is complete under its backup name, on the disk.
    OldKept,
    // Moment (once the first block is written): some of the old contents may be overwritten; from here a failure
    // puts them back from the backup copy.
    WritingNew,
    // Moment: the new contents are written; the file still has its old length.
    BeforeTruncate,
    // Moment (no Stop is heard here): the new contents are written and cut to their length, and about to be flushed;
    // the errno a hook gives is the flush's.
    Flushing,
    // Moment (no Stop is heard here): the new contents are on the disk and the file is marked as written whole, the
    // mark about to be flushed; the errno a hook gives is that flush's.
    MarkingWhole,
    // Moment: the file holds the new contents on the disk; the backup copy is about to go.
    BeforeBackupRemoved,
    // The backup copy holds old contents the file may no longer hold, or could not be removed: it stays.
    KeptInBackup,
    // Moment: a failed or stopped write is about to put the old contents back; the file says again that it is being
    // written over. The errno a hook gives fails the put-back.
    PuttingBack,
};

} // namespace thisapp::internal
