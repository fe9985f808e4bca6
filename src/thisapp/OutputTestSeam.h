#pragma once

// For tests only: the moments at which a test stops, fails, slows or kills a job while it writes its output, and the
// switch that makes the job use named files where it would use unnamed ones. Production code reads these at the few
// moments named below and otherwise ignores them; nothing outside the tests sets them. Safe to set from a test while
// a job runs on another thread.
namespace thisapp::internal {

// The moments of a write in place, in their order.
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

struct SOutputTestHooks
{
    // Make every side file (the partial output, the backup copy) a named one from the start, as on a file system
    // without unnamed files.
    bool namedFilesOnly = false;
    // Called when a finished output is about to be put in place.
    void (*beforeCommit)() = nullptr;
    // Called at each step of a write in place.
    void (*atInPlaceStep)(EInPlaceStep) = nullptr;
    // The errno the work after a step of a write in place fails with (0: none), as a full disk or a failing device
    // would.
    int (*inPlaceFault)(EInPlaceStep) = nullptr;
    // Called when the output's open holds the output's folder, before it looks at what stands at the output's name.
    void (*atFolderOpened)() = nullptr;
};

// Replaces every hook at once; {} puts the production behaviour back.
void setOutputTestHooks(SOutputTestHooks const& hooks);

// The hooks as they are set now.
SOutputTestHooks outputTestHooks();

} // namespace thisapp::internal
