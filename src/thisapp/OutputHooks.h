#pragma once

#include "io/LeaseWait.h"
#include "thisapp/InPlaceStep.h"

#include <chrono>
#include <functional>
#include <utility>

// Moments at which a caller may act while a job writes its output: stop it, fail a step, slow it or kill the process
// there. The program passes none; the tests pass them to the job driver's entry points that take hooks
// (JobDriver.h), which hand them down to the job output and the write in place. The job keeps its own copy.
namespace thisapp::internal {

struct SOutputHooks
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
    // Called when a finished output that replaces a file has its traits and a name of its own, and is about to be
    // renamed over that file.
    void (*beforeRename)() = nullptr;
    // Called once a finished output is in place (a write in place has let go of the file's lock by then).
    void (*afterCommit)() = nullptr;
    // How long a write in place waits for a lock on the file before it gives up; zero: a minute, as in the program.
    std::chrono::milliseconds lockWait{0};
    // How long the job's opens of its input and of an output it writes in place wait for another program to let go of
    // its lease on the file; zero: the system's lease-break-time, as in the program.
    std::chrono::milliseconds leaseWait{0};
};

// The wait for a lease's holder that a job's open makes under hooks, ended by stopRequested.
inline nimbral::io::SLeaseWait leaseWaitOf(SOutputHooks const& hooks, std::function<bool()> stopRequested)
{
    nimbral::io::SLeaseWait wait;
    if (hooks.leaseWait.count() > 0)
        wait.limit = hooks.leaseWait;
    wait.stopRequested = std::move(stopRequested);
    return wait;
}

} // namespace thisapp::internal
