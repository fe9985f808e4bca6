#pragma once

#include "thisapp/InputRead.h"
#include "thisapp/LeftBackups.h"
#include "thisapp/LockHolder.h"
#include "thisapp/OutputNotice.h"
#include "thisapp/OutputWritten.h"

namespace thisapp {

// What the job driver tells of the output beside the engine's reports, on the thread that runs the job, before the
// job's finished report. Given to startEncrypt / startDecrypt besides the engine's callback; optional.
class IJobOutputCallback
{
public:
    virtual ~IJobOutputCallback() = default;
    // Between the engine's end and the finished report: how far putting the output in place is, 0 to 100, while a
    // write in place waits for another job's lock, copies the old contents aside and writes the new ones over them.
    // A rename into place is a moment and is not told.
    virtual void onOutputSaving(float percent) = 0;
    // Between the engine's end and the finished report: a write in place waits for a lock on the output that holder
    // holds (told when the wait begins, and again where another holder follows); the next onOutputSaving says that
    // the wait is over. Ignored unless overridden.
    virtual void onOutputWaiting(ELockHolder holder) { (void)holder; }
    // What earlier jobs left beside the output (sideFilesBeside, LeftBackups.h), found through the job's own folder
    // descriptor once the output is settled; told only when there is something. outputExisted says whether a file was
    // at the output when the job began; once the job has written the output whole, every backup copy told is older.
    virtual void onSideFilesFound(SSideFiles const& found) = 0;
    // Between the engine's end and the finished report: something the user is to know of how the output was put in
    // place (OutputNotice.h), part of the job's report whatever its end. Ignored unless overridden.
    virtual void onOutputNotice(EOutputNotice notice) { (void)notice; }
    // Once the engine has ended, before the finished report: the input file as the job read it, taken from the
    // descriptor it was read through, so that whoever deletes the input afterwards deletes that file only, and only
    // while it is as it was read. Told for every job that opened its input. Ignored unless overridden.
    virtual void onInputRead(SInputRead const& read) { (void)read; }
    // Once the output is in place and the job has let go of it, before the finished report: the regular file the job
    // left at the output's name, recorded from the job's own descriptor at its last step, with a watch on it begun
    // before it got its name (OutputWritten.h), so that whoever deletes the input afterwards does so only while that
    // output still stands as the job left it. Told only for a job that put a regular file in place. Ignored unless
    // overridden.
    virtual void onOutputWritten(SOutputWritten const& written) { (void)written; }
};

} // namespace thisapp
