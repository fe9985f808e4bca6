#include "thisapp/JobOutput.h"

#include "io/Descriptor.h"
#include "thisapp/ContentsMarks.h"
#include "thisapp/FileSystemLinux.h"
#include "thisapp/InPlaceNeed.h"
#include "thisapp/JobCodes.h"
#include "thisapp/JobLog.h"
#include "thisapp/LeftBackups.h"
#include "thisapp/OutputPath.h"
#include "thisapp/SideFileName.h"
#include "thisapp/WriteClaim.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace thisapp::internal {

namespace {

using nimbral::gen::errnoResult;
using nimbral::gen::Result;
using nimbral::gen::Result2;
using nimbral::io::clearNonBlocking;
using nimbral::io::CUniqueFd;

} // namespace

CJobOutput::~CJobOutput()
{
    removeTemporary();
    letGo();
}

void CJobOutput::letGo()
{
    // The job's hold on the temporary file goes once both its descriptors are closed; where that file is the output
    // this job put in place, the close is the job's own last change to it (COutputLeft). The claim still outlives the
    // file's lock.
    m_left.close(m_file.get(), [this] {
        m_stream.reset();
        m_file.reset();
    });
}

void CJobOutput::removeTemporary()
{
    if (m_temporary.empty())
        return;
    if (::unlinkat(m_folder.get(), m_temporary.c_str(), 0) != 0) {
        logJobWarning("saveOutput",
            "Failed to remove the temporary output file " + m_temporary
                + ". Error: " + causeText({errnoResult(errno), {}}));
        m_leftTemporary = m_temporary;
    }
    m_temporary.clear();
}

// What stands at the name now is judged here, not what the walk saw a moment ago: another user's file or FIFO that
// appeared since, in a shared folder, is refused as the walk would have refused it.
Result CJobOutput::open(SOutputEnd end, bool mayReplace)
{
    // A pipe, terminal or device that the walk opened through a link of the kernel's (/dev/stdout) is written to.
    if (end.opened) {
        if (!clearNonBlocking(end.opened.get()))
            return errnoResult(errno);
        m_direct = true;
        return m_stream->adopt(std::move(end.opened));
    }
    if (!end.missing.empty())
        return errnoResult(ENOENT);
    m_folder = std::move(end.folder);
    m_name = end.name;
    if (m_hooks.atFolderOpened != nullptr)
        m_hooks.atFolderOpened();
    struct stat info
    {
    };
    if (::fstatat(m_folder.get(), m_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? openTemporary() : errnoResult(errno);
    // Nothing at the path is touched without the rewrite choice: no file, device or link, not even a link that
    // leads nowhere.
    if (!mayReplace)
        return codes::OutputExists;
    Result judged = judgeSharedFolderEntry(m_folder.get(), info);
    if (judged.isOk())
        judged = judgeReachedThroughLink(end.linkOwner, info);
    if (judged.isSet())
        return judged;
    // A link where the links ended a moment ago.
    if (S_ISLNK(info.st_mode))
        return codes::OutputChanged;
    if (S_ISDIR(info.st_mode))
        return errnoResult(EISDIR);
    if (!S_ISREG(info.st_mode))
        return openDirect(info);
    m_found = true;
    m_existing = SFileId::fromStat(info);
    return openTemporary();
}

Result CJobOutput::openDirect(struct stat const& found)
{
    // Opening a FIFO that no program reads would wait, out of reach of Stop; without blocking it is refused at once.
    CUniqueFd fd(::openat(m_folder.get(), m_name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return errno == ENXIO && S_ISFIFO(found.st_mode) ? codes::OutputNotRead : errnoResult(errno);
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0)
        return errnoResult(errno);
    if (SFileId::fromStat(info) != SFileId::fromStat(found))
        return codes::OutputChanged;
    // Writes wait for a slow reader as they would on any pipe.
    if (!clearNonBlocking(fd.get()))
        return errnoResult(errno);
    m_direct = true;
    return m_stream->adopt(std::move(fd));
}

// Readable too: a file that must be written in place is copied from here.
Result CJobOutput::openTemporary()
{
    int const err = openSideFile(m_folder.get(), m_name, m_hooks.namedFilesOnly, m_file, m_temporary);
    if (err != 0)
        return errnoResult(err);
    claimTemporary();
    // A named temporary file becomes a new output by a link and an unlink where the file system has no rename that
    // refuses to replace.
    if (!m_temporary.empty() && !m_found)
        m_digesting.digest();
    CUniqueFd streamed(::fcntl(m_file.get(), F_DUPFD_CLOEXEC, 0));
    if (!streamed)
        return errnoResult(errno);
    return m_stream->adopt(std::move(streamed));
}

// Once renamed over the output, the new file is the output, and this job holds it until it ends: its claim tells
// others that a job does. Without one (a sandbox that refuses Unix sockets) the job's lock is told as a program's.
void CJobOutput::claimTemporary()
{
    struct stat info
    {
    };
    if (::fstat(m_file.get(), &info) == 0)
        (void)m_claim.take(SFileId::fromStat(info));
}

nimbral::io::internal::IOStream<char>& CJobOutput::stream()
{
    return m_digesting;
}

Result2 CJobOutput::commit(SInPlaceWatch const& watch)
{
    if (m_direct)
        return {};
    if (m_hooks.beforeCommit != nullptr)
        m_hooks.beforeCommit();
    Result2 const put = m_found ? commitReplacing(watch) : commitNew();
    if (put.isSet())
        return put;
    // The new file's last own change was its naming (or its hand-over mark's removal); a write in place recorded the
    // file it wrote itself.
    if (!m_inPlace)
        m_left.record();
    // The new file is this job's, and held by it (its lock) until the job ends; a write in place tells this itself,
    // while it holds the file.
    if (!m_inPlace && watch.writtenWhole)
        watch.writtenWhole();
    if (m_hooks.afterCommit != nullptr)
        m_hooks.afterCommit();
    // The output is in place under its name; only a power cut could still lose the name.
    int const err = syncFolder(m_folder.get());
    if (err != 0)
        logJobWarning("saveOutput", "Failed to flush the output folder. Error: " + causeText({errnoResult(err), {}}));
    return {};
}

// The new file on the disk before it gets a name, and watched from then on: from its first name, the output's or a
// side name of its own, another program may reach it.
Result CJobOutput::flushForNaming()
{
    Result const saved = m_stream->sync();
    if (saved.isSet())
        return saved;
    m_left.watch(m_file.get());
    return {};
}

// Nothing was at the output when the job started, so nothing there may be replaced now: the name is made only
// where it is free.
Result2 CJobOutput::commitNew()
{
    // A new file gets the permissions the output streams give a file they create. File systems without Unix
    // permissions (FAT) refuse this; the output is no less complete for it.
    m_stream->setPermissions(newFileMode());
    dropContentsMark();
    Result const saved = flushForNaming();
    if (saved.isSet())
        return {codes::OutputNotSaved, saved};
    // The names the file has before the job names it: its temporary name alone, unless another program linked it.
    struct stat before
    {
    };
    std::uint64_t const names
        = !m_temporary.empty() && statFresh(m_file.get(), std::string(), 0, before) == 0 ? before.st_nlink : 1;
    bool linked = false;
    int const err = m_left.ownStep(EOwnChange::Naming, [&] {
        return m_temporary.empty() ? nameUnnamedFile(m_file.get(), m_folder.get(), m_name)
                                   : renameNoReplace(m_folder.get(), m_temporary, m_name, &linked);
    });
    // The temporary name was unlinked while this job holds the file: where the file system keeps it until the close,
    // the close takes it away, as the job's own last change to the output; and where it gives the output's name a node
    // of its own, the output is watched and read back through that name.
    if (linked)
        m_left.keptUntilClose(m_folder.get(), m_name, names, m_digesting.written());
    if (err == EEXIST)
        return {codes::OutputExists, {}};
    if (err != 0 && !isAtName(m_file.get(), m_folder.get(), m_name))
        return {codes::OutputNotMoved, errnoResult(err)};
    if (err != 0) {
        // Where the rename is a link and an unlink, the link put the whole output at its name and only the unlink
        // failed: the job succeeded, and its temporary name stays as a second name of the output.
        logJobWarning("saveOutput",
            "The output file is in place, but its temporary name " + m_temporary
                + " stays beside it as a second name of it until the next job on this output removes that name. "
                  "Error: "
                + causeText({errnoResult(err), {}}));
    }
    m_temporary.clear();
    return {};
}

Result2 CJobOutput::commitReplacing(SInPlaceWatch const& watch)
{
    // Looked at, not opened for reading or writing: O_PATH opens anything without side effects.
    CUniqueFd const existingPath(::openat(m_folder.get(), m_name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!existingPath)
        return errno == ENOENT ? Result2{codes::OutputChanged, {}}
                               : Result2{codes::OutputNotOpened, errnoResult(errno)};
    struct stat existing
    {
    };
    if (::fstat(existingPath.get(), &existing) != 0)
        return {codes::OutputNotOpened, errnoResult(errno)};
    // An entry of another kind that took the name (a link) may carry the found file's inode number, which the file
    // system may give again as soon as that file is gone: it is another file all the same.
    if (!S_ISREG(existing.st_mode) || SFileId::fromStat(existing) != m_existing)
        return {codes::OutputChanged, {}};
    if (!needsInPlace(existingPath.get(), existing) && giveExistingsTraits(existing, existingPath.get()))
        return renameOverExisting();
    struct stat ours
    {
    };
    if (::fstat(m_file.get(), &ours) != 0)
        return {codes::OutputNotSaved, errnoResult(errno)};
    m_inPlace = true;
    SInPlaceWatch leaving = watch;
    leaving.left = &m_left;
    return writeInPlace({m_folder.get(), m_name, m_existing}, m_file.get(), ours.st_size, leaving, &m_hooks);
}

bool CJobOutput::written(SOutputWritten& output) const
{
    if (!m_left.left())
        return false;
    output = *m_left.left();
    return true;
}

// Gives the new file what the existing one carries beside its bytes, as far as this process may; false where
// something cannot be given, and the existing file must then be written in place. The extended attributes first, then
// the hand-over mark while the file is still this process's, then the owner; a change of owner takes set-id bits off,
// so the mode follows.
bool CJobOutput::giveExistingsTraits(struct stat const& existing, int existingPath)
{
    struct stat ours
    {
    };
    if (::fstat(m_file.get(), &ours) != 0)
        return false;
    if (copyExtendedAttributes(existingPath, m_file.get()) != 0)
        return false;
    // The contents mark the old file carried is no trait of these contents.
    dropContentsMark();
    if (ours.st_uid != existing.st_uid) {
        // Only root gives a file away. Where the file system cannot keep the mark, a partial left by a kill would be
        // another user's file that root's next job could not tell from a planted one: none is handed over.
        if (::fsetxattr(m_file.get(), kHandedOverMark, "", 0, 0) != 0)
            return false;
        m_marked = true;
    } else if (::geteuid() == 0 && ::fremovexattr(m_file.get(), kHandedOverMark) != 0 && errno != ENODATA
        && errno != ENOTSUP) {
        // A mark left on the output by a job killed after its rename is no trait of the output's, and is not carried
        // (only root sees it, so only root's copy can have taken it).
        return false;
    }
    if ((ours.st_uid != existing.st_uid || ours.st_gid != existing.st_gid)
        && ::fchown(m_file.get(), existing.st_uid, existing.st_gid) != 0)
        return false;
    // File systems without Unix permissions (FAT) refuse this; the output is no less complete for it.
    m_stream->setPermissions(existing.st_mode & 07777u);
    return true;
}

// A fresh name of its own first, then a rename over the output: the output's name holds one complete file
// throughout.
Result2 CJobOutput::renameOverExisting()
{
    Result const saved = flushForNaming();
    if (saved.isSet())
        return {codes::OutputNotSaved, saved};
    if (m_temporary.empty()) {
        int const err = m_left.ownStep(EOwnChange::Naming,
            [this] { return nameSideFile(m_file.get(), m_folder.get(), m_name, kPartialMark, m_temporary); });
        if (err != 0)
            return {codes::OutputNotMoved, errnoResult(err)};
    }
    Result const still = stillAtItsName(m_folder.get(), m_name, m_existing);
    if (still == codes::OutputChanged)
        return {still, {}};
    if (still.isSet())
        return {codes::OutputNotMoved, still};
    if (m_hooks.beforeRename != nullptr)
        m_hooks.beforeRename();
    Result const written = writtenNowRefusal(writerOfExisting());
    if (written.isSet())
        return {written, {}};
    int const err = m_left.ownStep(EOwnChange::Naming, [this] {
        return ::renameat(m_folder.get(), m_temporary.c_str(), m_folder.get(), m_name.c_str()) == 0 ? 0 : errno;
    });
    if (err != 0)
        return {codes::OutputNotMoved, errnoResult(err)};
    m_temporary.clear();
    takeHandOverMarkOff();
    return {};
}

// Who writes the file found at the start now, asked just before the rename: a writer that took its lock since the
// job's check would go on writing into the replaced file, which no name leads to any more, and lose what it writes.
// Asked as the check asks, through the file opened for reading; where it cannot be opened so, nobody can be asked.
std::optional<ELockHolder> CJobOutput::writerOfExisting() const
{
    CUniqueFd const file(::openat(m_folder.get(), m_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info
    {
    };
    if (!file || ::fstat(file.get(), &info) != 0 || SFileId::fromStat(info) != m_existing)
        return std::nullopt;
    return writerOf(file.get());
}

// A new file holds contents that no backup copy was made of: no contents mark (ContentsMarks.h) speaks of them, not
// even one copied from the file it replaces. The copies made of that file are told as another file's from now on.
void CJobOutput::dropContentsMark()
{
    setContentsMark(m_file.get(), {});
}

// The output is in place and no longer a partial output that root's next job should remove.
void CJobOutput::takeHandOverMarkOff()
{
    if (!m_marked)
        return;
    int const err = m_left.ownStep(
        EOwnChange::Attributes, [this] { return ::fremovexattr(m_file.get(), kHandedOverMark) == 0 ? 0 : errno; });
    if (err == 0)
        return;
    m_markLeft = true;
    logJobWarning("saveOutput",
        "Failed to take the hand-over mark off the output file; it stays, seen by root alone. Error: "
            + causeText({errnoResult(err), {}}));
}

} // namespace thisapp::internal
