#pragma once

namespace thisapp {

// Who holds a lock that keeps a job from writing its output now.
enum class ELockHolder
{
    // Another job of this program writes the file: a write lock of an open file description, as jobs take theirs, or
    // the file's write claim where its file system has no locks (WriteClaim.h).
    AnotherJob,
    // Another program: a read lock of any kind (a reader, a backup tool), or a write lock of a process.
    AnotherProgram,
};

// What a job shows while it waits for holder's lock to put its output in place: the English source text, marked for
// translation in kOutputNoticeContext (OutputNotice.h).
char const* outputWaitText(ELockHolder holder);

} // namespace thisapp
