#include "thisapp/InPlaceLock.h"

#include "thisapp/FileSystemLinux.h"
#include "thisapp/JobCodes.h"
#include "thisapp/JobLog.h"
#include "thisapp/OutputNotice.h"

#include <cerrno>
#include <string>
#include <thread>
#include <utility>

namespace thisapp::internal {

namespace {

using nimbral::gen::errnoResult;
using nimbral::gen::Result2;

constexpr auto kLockWait = std::chrono::minutes(1);
constexpr auto kLockPoll = std::chrono::milliseconds(50);

} // namespace

// One writer at a time: a second job waits until the first has put its contents in place, then writes its own; and
// no write while a program holds a lock on the file, a read lock included (the write would change what it reads),
// of either kind a program may take: a record lock (fcntl, lockf) or a flock() lock. The job's own locks belong to
// this open file description, not to the process, so two jobs of one process exclude each other too. The write claim
// (WriteClaim.h), taken first, tells other jobs that the holder is a job; where the file system has no record locks
// (some network and FUSE file systems), it does the lock's work among the jobs of this computer.
Result2 CInPlaceLock::take(int file, SFileId const& id, std::chrono::milliseconds wait, FWaitGoesOn const& goesOn)
{
    auto const end = std::chrono::steady_clock::now()
        + (wait.count() > 0 ? std::chrono::steady_clock::duration(wait)
                            : std::chrono::steady_clock::duration(kLockWait));
    bool told = false;
    for (;;) {
        std::optional<ELockHolder> holder;
        int const refused = tryToHold(file, id, holder);
        if (refused == 0)
            break;
        if (refused != EAGAIN)
            return {codes::OutputNotSaved, errnoResult(refused)};
        if (!told && m_watch.progress)
            m_watch.progress(0.0f);
        // Asked again at every try: one holder may follow another.
        tellWaitingFor(holder);
        Result2 const ends = goesOn(!std::exchange(told, true));
        if (ends.isSet())
            return ends;
        if (std::chrono::steady_clock::now() >= end)
            return {holder == ELockHolder::AnotherProgram ? codes::OutputBusyByProgram : codes::OutputBusy, {}};
        std::this_thread::sleep_for(kLockPoll);
    }
    if (!m_locked)
        tellWithoutFileLocks();
    // The wait is over: the progress goes on from nothing.
    if (told && m_watch.progress)
        m_watch.progress(0.0f);
    return {};
}

// The claim first: a job that holds it is known as a job, whatever its locks. It stays held while the write waits, so
// that the check and other jobs tell the waiting write as a job; its locks do not (takeLocks).
int CInPlaceLock::tryToHold(int file, SFileId const& id, std::optional<ELockHolder>& holder)
{
    if (!m_claimed) {
        int const err = m_claim.take(id);
        if (err == EADDRINUSE) {
            holder = ELockHolder::AnotherJob;
            return EAGAIN;
        }
        m_claimed = err;
    }
    // This write holds the claim (or nobody can): any other holder of a lock is a program.
    int const err = takeLocks(file);
    if (err == EAGAIN)
        holder = ELockHolder::AnotherProgram;
    return err;
}

// The flock() lock, then the record lock: 0 once both are held (or those the file system offers), EAGAIN holding
// neither. While the write waits for a lock of one kind it holds none of the other, so that a program that holds one
// kind and waits for the other is never kept waiting by this write; each try takes both again.
int CInPlaceLock::takeLocks(int file)
{
    if (m_withoutFlock)
        return takeRecordLock(file);
    bool refusedBeside = false;
    int const err = takeFlockFirst(file, refusedBeside);
    if (!refusedBeside)
        return err;
    // Refused under this write's own flock(): another program's record lock, or, where the file system makes the two
    // kinds meet (SMB), this write's own flock(). Asked the other way round, with nothing held.
    return takeRecordLockFirst(file);
}

int CInPlaceLock::takeFlockFirst(int file, bool& refusedBeside)
{
    refusedBeside = false;
    int err = flockWholeFile(file);
    if (err == EAGAIN)
        return EAGAIN;
    if (err != 0) {
        // A file system that offers no flock() locks has none for a program to hold either.
        m_withoutFlock = true;
        return takeRecordLock(file);
    }
    err = takeRecordLock(file);
    if (err != EAGAIN)
        return err;
    refusedBeside = true;
    unflockWholeFile(file);
    return EAGAIN;
}

// The record lock alone, then the flock() beside it. The flock() granted: both are held, on any file system (the
// program whose record lock refused the write may have let go meanwhile). Refused beside the record lock: another
// program's flock(), or, where the two kinds meet (SMB), this write's own record lock. The flock() is then asked alone
// and, granted, kept, and the record lock asked beside it: granted, both are held (the program whose flock() refused
// the write let go meanwhile). The two kinds meet only where that record lock is refused while the record lock alone
// is granted: the write then goes on with the record lock alone, which there keeps every program's flock() out as
// well. A flock() granted alone after one refused beside the record lock says nothing more: another program may take
// a flock() and let go between the two asks, and a write without a flock() would let in a program that locks with
// flock() alone. Refused alone, either kind: another program holds it, and the write asks again.
int CInPlaceLock::takeRecordLockFirst(int file)
{
    int err = takeRecordLock(file);
    if (err != 0)
        return err;
    err = flockWholeFile(file);
    if (err == 0)
        return 0;
    if (err != EAGAIN) {
        m_withoutFlock = true;
        return 0;
    }
    // The record lock goes first: where the two kinds meet, it would refuse the flock() asked alone too.
    unlockWholeFile(file);
    m_locked = false;
    bool refusedBeside = false;
    err = takeFlockFirst(file, refusedBeside);
    if (!refusedBeside)
        return err;
    // The flock() went first this time: where the two kinds meet, it would refuse the record lock asked alone too.
    err = takeRecordLock(file);
    if (err == 0)
        m_withoutFlock = true;
    return err;
}

// 0 once the record lock is held, or where the file system offers none (m_locked tells which); EAGAIN while another
// holds one; another errno where it cannot be taken.
int CInPlaceLock::takeRecordLock(int file)
{
    int const err = lockWholeFile(file);
    m_locked = err == 0;
    if (err == 0 || hasNoLocks(err))
        return 0;
    return err == EINTR ? EAGAIN : err;
}

// Told once, in words true of what the claim kept out, where it could be made; a claim that could not be made (a
// sandbox that refuses Unix sockets) kept no job out.
void CInPlaceLock::tellWithoutFileLocks()
{
    int const err = m_claimed.value_or(0);
    EOutputNotice const notice = err == 0 ? EOutputNotice::NoFileLocks : EOutputNotice::NoFileLocksNorClaim;
    std::string const cause = err == 0 ? std::string() : " Error: " + causeText({errnoResult(err), {}});
    logJobWarning(kInPlaceLogTag, outputNoticeText(notice) + cause);
    if (m_watch.withoutFileLocks)
        m_watch.withoutFileLocks(notice);
}

void CInPlaceLock::tellWaitingFor(std::optional<ELockHolder> holder)
{
    if (!holder || holder == m_waitingFor)
        return;
    m_waitingFor = holder;
    if (m_watch.waitingFor)
        m_watch.waitingFor(*holder);
}

} // namespace thisapp::internal
