#include "thisapp/InPlaceWrite.h"

#include "thisapp/ContentsDigest.h"
#include "thisapp/FileRanges.h"
#include "thisapp/FileSystemLinux.h"
#include "thisapp/InPlaceBackup.h"
#include "thisapp/InPlaceLock.h"
#include "thisapp/InPlaceMarks.h"
#include "thisapp/InPlaceProgress.h"
#include "thisapp/JobCodes.h"
#include "thisapp/JobLog.h"
#include "thisapp/LeftBackups.h"
#include "thisapp/OutputHooks.h"
#include "thisapp/OutputPath.h"
#include "thisapp/OutputWritten.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace thisapp::internal {

namespace {

using nimbral::gen::errnoResult;
using nimbral::gen::Result2;
using nimbral::io::CUniqueFd;

constexpr std::size_t kCopyBufferBytes = 1 << 20;
// Stand for Stop, and for new contents that another program changed, among the errno values the steps give.
constexpr int kStopped = -1;
constexpr int kWrittenMeanwhile = -2;

// A write takes the set-id bits off a file; the file gets its mode back (where this process may give it), then is
// flushed to the disk. 0 or the flush's errno.
int keepModeAndFlush(int file, mode_t mode)
{
    struct stat now
    {
    };
    if (::fstat(file, &now) == 0 && now.st_mode != mode)
        ::fchmod(file, mode & 07777);
    return ::fsync(file) != 0 ? errno : 0;
}

Result2 failed(int err)
{
    if (err == kStopped)
        return {codes::Stopped, {}};
    if (err == kWrittenMeanwhile)
        return {codes::OutputWrittenMeanwhile, {}};
    return {codes::OutputNotSaved, errnoResult(err)};
}

// Reads count bytes at offset, fewer only where the file ends (a read a signal cut short is made again). The bytes
// read, or -1 with errno.
ssize_t readUpTo(int fd, char* bytes, std::size_t count, off_t offset)
{
    std::size_t got = 0;
    while (got < count) {
        ssize_t const read = ::pread(fd, bytes + got, count - got, offset + static_cast<off_t>(got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return -1;
        if (read == 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    return static_cast<ssize_t>(got);
}

class CInPlaceWrite
{
public:
    CInPlaceWrite(
        SInPlaceTarget const& target, int from, off_t size, SInPlaceWatch const& watch, SOutputHooks const* hooks)
        : m_target(target)
        , m_from(from)
        , m_size(size)
        , m_watch(watch)
        , m_hooks(hooks != nullptr ? *hooks : SOutputHooks{})
        , m_buffer(kCopyBufferBytes)
        , m_lock(m_watch.lock)
        , m_backup(target.folder, target.name)
        , m_marks(target.folder, target.file)
        , m_progress(m_watch.lock.progress)
    { }
    ~CInPlaceWrite();
    CInPlaceWrite(CInPlaceWrite const&) = delete;
    CInPlaceWrite& operator=(CInPlaceWrite const&) = delete;

    Result2 run();

private:
    Result2 runSteps();
    void settleAfterException() noexcept;
    Result2 openExisting();
    Result2 lock();
    // The steps from the lock to the new contents in place, in their order: each gives 0, an errno or kStopped.
    int measureOld();
    int reserve();
    int keepOld();
    SFoundContents foundContents() const;
    int overwrite();
    int writeNew();
    int compareWithNew();
    // One of the write's last own changes to the file, taken as its own by the watch of the record it leaves.
    template <class Step>
    int own(EOwnChange change, Step&& step);
    // Tells the progress of bytes more copied: the first time step's moment (first says whether it is yet to come),
    // later ones only ask for Stop. What the copy is to end with, or 0.
    int told(off_t bytes, EInPlaceStep step, bool& first);
    void finish();
    // injected: the errno the removal fails with in a test, or 0.
    void removeBackup(int injected);
    Result2 fail(int err);
    void giveBack();
    int putBack();
    // What the work right after the step is to end with: an injected errno, kStopped or 0.
    int at(EInPlaceStep step);
    // Tells the tests' hooks that the write is at step, and gives the errno they inject there (0: none).
    int injectedFaultAt(EInPlaceStep step);
    int stopOrGoOn() const;

    SInPlaceTarget const m_target;
    int const m_from;
    off_t const m_size;
    SInPlaceWatch const m_watch;
    SOutputHooks const m_hooks;
    std::vector<char> m_buffer;
    // What the file holds, read back beside m_buffer's block of the new contents.
    std::vector<char> m_readBack;
    EInPlaceStep m_phase = EInPlaceStep::Start;
    // Declared before the file, so that its claim outlives the file's locks: for no moment are they held without it,
    // which would tell this job to others as another program.
    CInPlaceLock m_lock;
    CUniqueFd m_file;
    struct stat m_old
    {
    };
    std::vector<SByteRange> m_oldData;
    CInPlaceBackup m_backup;
    CInPlaceMarks m_marks;
    CInPlaceProgress m_progress;
};

CInPlaceWrite::~CInPlaceWrite()
{
    // Closing the backup copy (with the members) releases this job's hold on it, closing the file its locks, and the
    // claim goes last.
    // The backup copy goes only while the file holds complete contents on the disk: the old ones, before anything was
    // overwritten, or the new ones. From the first byte overwritten until the new contents are flushed, whatever
    // ends the write (an exception included) leaves it.
    bool const fileWhole = m_phase < EInPlaceStep::WritingNew || m_phase == EInPlaceStep::BeforeBackupRemoved;
    if (fileWhole)
        m_backup.removeNames();
    // Once the write has left its record, its close of the file is its own last change to it (the backup copy was let
    // go in finish, and the claim still outlives the file's locks). Otherwise the members close in their own order.
    if (m_watch.left != nullptr && m_watch.left->left())
        m_watch.left->close(m_file.get(), [this] { m_file.reset(); });
}

// A failure is a result; an exception (a callback's, a hook's, memory running out) goes on to the caller once the
// old contents are back in the file where they can be.
Result2 CInPlaceWrite::run()
{
    try {
        return runSteps();
    } catch (...) {
        settleAfterException();
        throw;
    }
}

// What was reserved goes back as after a failure. The old contents go back into the file as after a failure too, but
// the backup copy stays even when they are back: the write was cut short by something it did not foresee, and the
// copy is the one whole old copy it can vouch for.
void CInPlaceWrite::settleAfterException() noexcept
{
    if (m_phase < EInPlaceStep::Reserved || m_phase >= EInPlaceStep::BeforeBackupRemoved)
        return;
    if (m_phase < EInPlaceStep::WritingNew) {
        try {
            giveBack();
        } catch (...) {
            // The room stays taken; the contents are the old ones all the same.
        }
        return;
    }
    m_phase = EInPlaceStep::KeptInBackup;
    try {
        putBack();
        logJobError(
            kInPlaceLogTag, "The write in place ended unexpectedly; the old contents are kept in " + m_backup.name());
    } catch (...) {
        // The backup copy stays all the same.
    }
}

Result2 CInPlaceWrite::runSteps()
{
    Result2 const opened = openExisting();
    if (opened.isSet())
        return opened;
    Result2 const locked = lock();
    if (locked.isSet())
        return locked;
    using Step = int (CInPlaceWrite::*)();
    for (Step const step :
        {&CInPlaceWrite::measureOld, &CInPlaceWrite::reserve, &CInPlaceWrite::keepOld, &CInPlaceWrite::overwrite}) {
        int const err = (this->*step)();
        if (err != 0)
            return fail(err);
    }
    finish();
    return {};
}

// Opened for reading too, for the backup copy. O_NONBLOCK: should a FIFO have taken the file's name, the open does
// not wait for a reader (and the identity test refuses it). Another program's lease on the file is waited for, as a
// blocking open would wait, and Stop ends that wait.
Result2 CInPlaceWrite::openExisting()
{
    m_file = nimbral::io::openThroughLease(m_target.folder, m_target.name.c_str(),
        O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0, leaseWaitOf(m_hooks, m_watch.stopRequested));
    if (!m_file && errno == EWOULDBLOCK)
        return {codes::OutputHeldByProgram, {}};
    if (!m_file && errno == ECANCELED)
        return failed(kStopped);
    if (!m_file)
        return errno == ENOENT ? Result2{codes::OutputChanged, {}}
                               : Result2{codes::OutputNotOpened, errnoResult(errno)};
    if (::fstat(m_file.get(), &m_old) != 0)
        return {codes::OutputNotOpened, errnoResult(errno)};
    if (SFileId::fromStat(m_old) != m_target.file)
        return {codes::OutputChanged, {}};
    m_phase = EInPlaceStep::Opened;
    return {};
}

// The file held for this write (CInPlaceLock, InPlaceLock.h), its wait heard by the tests' hooks and ended by Stop as
// every step is.
Result2 CInPlaceWrite::lock()
{
    Result2 const held = m_lock.take(m_file.get(), m_target.file, m_hooks.lockWait, [this](bool first) {
        int err = first ? at(EInPlaceStep::WaitingForLock) : 0;
        if (err == 0)
            err = stopOrGoOn();
        return err != 0 ? failed(err) : Result2{};
    });
    if (held.isSet())
        return held;
    // The job before this one may have put a new file at the name meanwhile; and the size to keep is now known.
    if (::fstat(m_file.get(), &m_old) != 0)
        return failed(errno);
    nimbral::gen::Result const still = stillAtItsName(m_target.folder, m_target.name, m_target.file);
    if (still == codes::OutputChanged)
        return {still, {}};
    if (still.isSet())
        return failed(still.code);
    m_phase = EInPlaceStep::Locked;
    return {};
}

// Where the old contents are, and how much the write reads in all, for its progress: the old contents copied, the new
// ones written and then read back.
int CInPlaceWrite::measureOld()
{
    int const err = dataRanges(m_file.get(), m_old.st_size, m_oldData);
    m_progress.setTotal(bytesIn(m_oldData) + 2 * m_size);
    return err;
}

// Every block the new contents will take is reserved from the file's start, holes included, before its first byte is
// overwritten. Where writing over blocks takes new ones, they cannot be reserved ahead: the free room is measured
// instead, and the new contents are asked for twice, for what the file system's own figure leaves out (its records
// of the new blocks, old blocks it keeps while any part of them is in use), beside the backup copy.
int CInPlaceWrite::reserve()
{
    m_phase = EInPlaceStep::Reserved;
    if (overwriteNeedsRoom(m_file.get())) {
        off_t room = 0;
        return freeRoom(m_file.get(), room) == 0 && (room - bytesIn(m_oldData)) / 2 < m_size ? ENOSPC : 0;
    }
    return reserveSpace(m_file.get(), 0, m_size, true);
}

// The old contents, holes kept as holes, into the backup copy (CInPlaceBackup, InPlaceBackup.h), which takes its
// backup name only once it is complete and on the disk, before anything of the file is overwritten.
int CInPlaceWrite::keepOld()
{
    int err = m_backup.open(m_hooks.namedFilesOnly);
    if (err != 0)
        return err;
    // The digest is of the very bytes written into the copy, each block read once for both: what the copy's mark says
    // of it holds even where a program that ignores locks wrote the file meanwhile.
    CDigestedCopy copy(m_file.get(), m_backup.file(), m_old.st_size, m_oldData);
    bool first = true;
    err = copy.run([&](off_t bytes) { return told(bytes, EInPlaceStep::CopyingOld, first); });
    if (err != 0)
        return err;
    err = m_backup.complete(m_old.st_size, [&](SFileStamp const& stamp) {
        m_marks.recordOrigin(m_file.get(), foundContents(), {m_backup.file(), copy.digest(), stamp});
    });
    if (err != 0)
        return err;
    m_phase = EInPlaceStep::OldKept;
    return at(EInPlaceStep::OldKept);
}

// The file's contents mark, where it counts (trustedContents), and whether it says that the file is incomplete: where
// that mark's copies are found, beside this name or the other name that job wrote through, or cannot be reached
// (fileIncomplete, the judgement every look makes too).
SFoundContents CInPlaceWrite::foundContents() const
{
    SContentsMark const trusted = trustedContents(m_file.get(), m_old);
    return {trusted, fileIncomplete(m_target.folder, m_target.file, trusted) != EIncomplete::No};
}

// The kernel takes set-id bits off a file written by a process without the right to keep them; the owner puts them
// back once the file is complete (for anyone else they are lost, as with any write). Each mark is on the disk before
// what it speaks of may be: "rewriting" before the first byte is overwritten, "whole" only once the new contents are,
// and only once the file is found to hold them: a program that ignores the job's locks may write into it meanwhile.
// The watch of the record begins before the first byte is overwritten. The job's own writes cannot be told from
// another program's by the watch, so the copy and the cut are taken as one own step, and the comparison that follows
// vouches for the contents they leave; what another program does from then on counts as its change.
int CInPlaceWrite::overwrite()
{
    int err = m_marks.markRewriting(m_file.get());
    if (err != 0)
        return err;
    m_phase = EInPlaceStep::WritingNew;
    if (m_watch.left != nullptr)
        m_watch.left->watch(m_file.get());
    err = own(EOwnChange::Cutting, [this] { return writeNew(); });
    if (err == 0)
        err = injectedFaultAt(EInPlaceStep::Flushing);
    if (err == 0)
        err = own(EOwnChange::Attributes, [this] { return keepModeAndFlush(m_file.get(), m_old.st_mode); });
    if (err == 0)
        err = compareWithNew();
    if (err == 0) {
        err = own(EOwnChange::Attributes, [this] {
            return m_marks.markWhole(m_file.get(), [this] { return injectedFaultAt(EInPlaceStep::MarkingWhole); });
        });
    }
    if (err == 0 && m_watch.left != nullptr)
        m_watch.left->record();
    return err;
}

// The new contents over the old, then the file cut to their length.
int CInPlaceWrite::writeNew()
{
    bool first = true;
    int err = copyRange(m_from, m_file.get(), {0, m_size}, m_buffer,
        [&](off_t bytes) { return told(bytes, EInPlaceStep::WritingNew, first); });
    if (err == 0)
        err = at(EInPlaceStep::BeforeTruncate);
    if (err == 0 && ::ftruncate(m_file.get(), m_size) != 0)
        err = errno;
    return err;
}

// The file read back against the job's own complete copy of the new contents, a block at a time, and its length:
// kWrittenMeanwhile where they differ. A job that writes a large file is told how far this has come and may be stopped
// here as during the copies.
int CInPlaceWrite::compareWithNew()
{
    m_readBack.resize(m_buffer.size());
    int const err = readRange(m_from, {0, m_size}, m_buffer, [this](off_t offset, std::size_t bytes) {
        ssize_t const got = readUpTo(m_file.get(), m_readBack.data(), bytes, offset);
        if (got < 0)
            return errno;
        if (static_cast<std::size_t>(got) != bytes || std::memcmp(m_buffer.data(), m_readBack.data(), bytes) != 0)
            return kWrittenMeanwhile;
        m_progress.advance(static_cast<off_t>(bytes));
        return stopOrGoOn();
    });
    if (err != 0)
        return err;
    struct stat now
    {
    };
    if (::fstat(m_file.get(), &now) != 0)
        return errno;
    return now.st_size == m_size ? 0 : kWrittenMeanwhile;
}

template <class Step>
int CInPlaceWrite::own(EOwnChange change, Step&& step)
{
    if (m_watch.left == nullptr)
        return std::forward<Step>(step)();
    return m_watch.left->ownStep(change, std::forward<Step>(step));
}

int CInPlaceWrite::told(off_t bytes, EInPlaceStep step, bool& first)
{
    m_progress.advance(bytes);
    return std::exchange(first, false) ? at(step) : stopOrGoOn();
}

// A backup copy kept because it could not be removed is complete and named: this job's hold on it goes before the
// copies beside the file are judged, which never count a copy that a living job holds.
void CInPlaceWrite::finish()
{
    m_phase = EInPlaceStep::BeforeBackupRemoved;
    // No Stop is heard here: the new contents are in place, and the job has succeeded.
    removeBackup(injectedFaultAt(EInPlaceStep::BeforeBackupRemoved));
    m_backup.close();
    if (m_watch.writtenWhole)
        m_watch.writtenWhole();
}

// What fails here is told in the log (CInPlaceBackup::remove), and the backup copy then stays: the file is told as
// kept in it.
void CInPlaceWrite::removeBackup(int injected)
{
    m_backup.remove(injected, [this] { m_phase = EInPlaceStep::KeptInBackup; });
}

// Before the reservation nothing was taken. Before the first byte was overwritten only the room reserved goes back
// (the backup copy, complete or not, goes with the destructor). Once it was, the old contents go back first, and
// the backup copy is removed only when they are safely in the file.
Result2 CInPlaceWrite::fail(int err)
{
    if (m_phase < EInPlaceStep::Reserved)
        return failed(err);
    if (m_phase < EInPlaceStep::WritingNew) {
        giveBack();
        return failed(err);
    }
    int const putBackErr = putBack();
    if (putBackErr == 0) {
        removeBackup(0);
        return failed(err);
    }
    m_phase = EInPlaceStep::KeptInBackup;
    logJobError(kInPlaceLogTag,
        "Failed to put the old contents back into the output file; they are in " + m_backup.name()
            + ". Error: " + causeText({errnoResult(putBackErr), {}}));
    return {codes::OutputInBackup, err < 0 ? nimbral::gen::Result{} : errnoResult(err)};
}

// The old file's holes, filled by the reservation, and the room reserved beyond its end. Best effort: where the
// file system cannot punch holes the holes stay filled, and the contents are the same. The room beyond the end goes
// with a cut at the file's length, as on every file system that reserves ahead (ext4 ignores a hole punched there);
// only while the file still has its old length, so that nothing another program added meanwhile is cut. The length
// is asked and the file cut while this write holds the file's lock, so that no program that locks the file to write
// it adds to it in between; under the write claim alone (a file system without locks) any program may, and the room
// stays reserved, the file's contents and length as they were. Where nothing could be reserved ahead (copy-on-write
// file systems) these stretches hold no blocks, and nothing changes.
void CInPlaceWrite::giveBack()
{
    if (!m_lock.heldByRecordLock())
        return;
    struct stat now
    {
    };
    if (m_size > m_old.st_size && ::fstat(m_file.get(), &now) == 0 && now.st_size == m_old.st_size)
        ::ftruncate(m_file.get(), m_old.st_size);
    for (SByteRange const& hole : holesBetween(m_oldData, m_old.st_size))
        releaseSpace(m_file.get(), hole.begin, hole.end - hole.begin);
}

// The backup copy back over the file, same inode and every name, cut to its old length (which gives back the room
// reserved beyond it) and on the disk. The file says "rewriting" until the old contents are on the disk again, then
// gets back the mark it had.
int CInPlaceWrite::putBack()
{
    m_marks.markRewritingAgain(m_file.get());
    if (int const injected = injectedFaultAt(EInPlaceStep::PuttingBack); injected != 0)
        return injected;
    for (SByteRange const& range : m_oldData) {
        int const err = copyRange(m_backup.file(), m_file.get(), range, m_buffer, [](off_t) { return 0; });
        if (err != 0)
            return err;
    }
    for (SByteRange const& hole : holesBetween(m_oldData, m_old.st_size)) {
        int const err = clearRange(m_file.get(), hole, m_buffer);
        if (err != 0)
            return err;
    }
    if (::ftruncate(m_file.get(), m_old.st_size) != 0)
        return errno;
    int const err = keepModeAndFlush(m_file.get(), m_old.st_mode);
    if (err != 0)
        return err;
    m_marks.restoreFoundMark(m_file.get());
    return 0;
}

int CInPlaceWrite::at(EInPlaceStep step)
{
    int const fault = injectedFaultAt(step);
    return fault != 0 ? fault : stopOrGoOn();
}

int CInPlaceWrite::injectedFaultAt(EInPlaceStep step)
{
    if (m_hooks.atInPlaceStep != nullptr)
        m_hooks.atInPlaceStep(step);
    return m_hooks.inPlaceFault != nullptr ? m_hooks.inPlaceFault(step) : 0;
}

int CInPlaceWrite::stopOrGoOn() const
{
    return m_watch.stopRequested && m_watch.stopRequested() ? kStopped : 0;
}

} // namespace

Result2 writeInPlace(
    SInPlaceTarget const& target, int from, off_t size, SInPlaceWatch const& watch, SOutputHooks const* hooks)
{
    return CInPlaceWrite(target, from, size, watch, hooks).run();
}

} // namespace thisapp::internal
