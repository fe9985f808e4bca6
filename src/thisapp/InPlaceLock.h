#pragma once

#include "err/Result.h"
#include "thisapp/FileIdentity.h"
#include "thisapp/LockHolder.h"
#include "thisapp/OutputNotice.h"
#include "thisapp/WriteClaim.h"

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace thisapp::internal {

// What the wait for a lock tells the job while it runs (held by the write's SInPlaceWatch, InPlaceWrite.h); any may
// be empty.
struct SLockWatch
{
    // The progress, 0 once the wait begins and again once it is over.
    std::function<void(float percent)> progress;
    // Told once, where the file's file system has no file locks, how far other jobs are kept from writing it at the
    // same time: by its write claim, only those of this computer (WriteClaim.h); where no claim can be made, none.
    std::function<void(EOutputNotice notice)> withoutFileLocks;
    // Whose lock the write waits for: when the wait begins, and again where another holder follows.
    std::function<void(ELockHolder holder)> waitingFor;
};

// What keeps others from a file while a write in place runs (see writeInPlace, InPlaceWrite.h, step 1): the file's
// write claim, then an exclusive flock() lock and an exclusive record lock on the open file description the write
// goes through, or those of them the file system offers. Held from take until the holder ends: the locks go with the
// file's descriptor, which the write closes, the claim with this object, so that it must outlive that descriptor.
class CInPlaceLock
{
public:
    // watch: told of the wait and of a file system without file locks.
    explicit CInPlaceLock(SLockWatch watch)
        : m_watch(std::move(watch))
    { }
    CInPlaceLock(CInPlaceLock const&) = delete;
    CInPlaceLock& operator=(CInPlaceLock const&) = delete;

    // What the wait asks of the write at each try that finds the file held (first: the first such try): {} to wait
    // on, else what the wait ends with.
    using FWaitGoesOn = std::function<nimbral::gen::Result2(bool first)>;

    // Holds file, open for reading and writing, which is id: {} once held (its locks then go with file's open file
    // description, the claim with this object; take is called once, and nothing else touches file); codes::OutputBusy,
    // or codes::OutputBusyByProgram where the last holder was another program, once wait (zero: a minute) has passed;
    // codes::OutputNotSaved + {3, errno} where it cannot be locked; or what goesOn ends the wait with.
    nimbral::gen::Result2 take(int file, SFileId const& id, std::chrono::milliseconds wait, FWaitGoesOn const& goesOn);

    // This write holds the file's record lock (not the write claim alone, which keeps out only jobs): no program that
    // takes a lock to write the file writes it meanwhile.
    bool heldByRecordLock() const { return m_locked; }

private:
    // One try at everything that keeps others from the file while this write runs: 0 once it is all held, EAGAIN
    // while another holds the file (holder: whose, where it can be told), another errno where it cannot be locked.
    int tryToHold(int file, SFileId const& id, std::optional<ELockHolder>& holder);
    int takeLocks(int file);
    // The flock() lock, then the record lock beside it (the record lock alone where the file system offers no
    // flock()): 0 once held, EAGAIN holding neither, another errno where they cannot be taken. refusedBeside: the
    // flock() was granted and the record lock refused beside it; the flock() is let go again.
    int takeFlockFirst(int file, bool& refusedBeside);
    int takeRecordLockFirst(int file);
    int takeRecordLock(int file);
    // Where the file system has no record locks: the warning that says how far the write claim kept other jobs out.
    void tellWithoutFileLocks();
    // Tells the job whose lock it waits for, where that is known and not told yet.
    void tellWaitingFor(std::optional<ELockHolder> holder);

    SLockWatch const m_watch;
    // Held until this object ends, after the file's locks: for no moment are they held without it, which would tell
    // this job to others as another program.
    CWriteClaim m_claim;
    // Empty until the claim is taken (0) or cannot be made for another reason than another holder (its errno): the
    // write then goes on without it, as writes did before claims, rather than fail a job that has already run for the
    // sake of a second job that is rarely there.
    std::optional<int> m_claimed;
    // The write goes on without a flock() lock: the file system offers none, or makes it meet the record lock
    // (takeRecordLockFirst).
    bool m_withoutFlock = false;
    bool m_locked = false;
    std::optional<ELockHolder> m_waitingFor;
};

} // namespace thisapp::internal
