#pragma once

namespace thisapp {

// Who holds a lock that keeps a job from writing its output now.
enum class ELockHolder
{
    // Another job of this program writes the file: it holds the file's write claim (WriteClaim.h), whatever locks it
    // holds beside.
    AnotherJob,
    // Another program: a lock of either kind (a record lock or a flock() lock), read or write, held without the claim.
    AnotherProgram,
};

// What a job shows while it waits for holder's lock to put its output in place: the English source text, marked for
// translation in kOutputNoticeContext (OutputNotice.h).
char const* outputWaitText(ELockHolder holder);

} // namespace thisapp
