#pragma once

#include "err/Result.h"
#include "io/OStreamFile.h"
#include "thisapp/ContentsDigest.h"
#include "thisapp/FileIdentity.h"
#include "thisapp/InPlaceWrite.h"
#include "thisapp/LockHolder.h"
#include "thisapp/OutputHooks.h"
#include "thisapp/OutputPath.h"
#include "thisapp/OutputWritten.h"
#include "thisapp/WriteClaim.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace thisapp::internal {

// Where a job writes. A regular output is written to a new file without a name (O_TMPFILE) in the output's folder
// while the job runs (where the file system offers none, or /proc is missing, a named temporary file
// "<name>.quorvane-partial-XXXXXXXX" stands in: see SideFileName.h, also for how the job holds it while it lives), so a
// failed, stopped or killed job leaves the folder as it was. Only a job that succeeded is put in place: the file is
// flushed to the disk and then named, and the folder flushed.
//
// open records what is at the output: nothing, or the file (device and inode) at the end of the links. The commit
// touches only that:
// - Nothing was there: the new file is linked straight to its name (linkat from /proc/self/fd, or renameat2 with
//   RENAME_NOREPLACE for the named temporary file), which never replaces anything; a file that appeared meanwhile
//   refuses the job with codes::OutputExists and receives nothing.
// - A file was there: it must still be at its name (codes::OutputChanged otherwise). The new file gets its mode
//   (set-id bits included), owner, group, extended attributes and access list (ACL), and is renamed over it under a
//   fresh name of its own first. A job of root's that gives the new file to another user marks it first, while it is
//   still root's (kHandedOverMark, LeftBackups.h), so that root's next job knows a partial output of another user's
//   left by a kill before the rename as its own; the mark comes off the output once the rename is done. Only what a
//   new file cannot be given keeps the old inode and is written in place: other hard links, an owner or group this
//   process may not give, an attribute it may not set, and, for root, a file system that cannot keep that mark (an
//   unmarked file is never handed to another user). Writing in place
//   keeps a backup copy "<name>.quorvane-backup-XXXXXXXX" of the old contents until the new ones are on the disk,
//   puts them back should it fail or be stopped, and holds an exclusive lock on the file meanwhile (see
//   InPlaceWrite.h).
//
// Every name is taken relative to the output folder's descriptor, where the walk of the output path ended
// (walkOutputPath: openat, linkat, renameat, unlinkat, fsync of the folder), so a folder swapped for a link while the
// job runs cannot redirect the output. open judges what it finds at the name itself, by the shared-folder rule, so
// an entry planted after the walk gains nothing. A link at the output path stays a link: the file it names is
// written, and made when it is missing. An output that exists and is not a regular file (a device, a FIFO) is
// written directly: there is nothing to keep there.
class CJobOutput
{
public:
    // hooks: the tests' moments (OutputHooks.h), null in the program.
    explicit CJobOutput(SOutputHooks const* hooks = nullptr)
        : m_hooks(hooks != nullptr ? *hooks : SOutputHooks{})
    { }
    // Removes a named temporary file unless it was put in place; an unnamed one goes with its descriptor. Lets go of
    // the file (letGo) where that was not done yet.
    ~CJobOutput();
    CJobOutput(CJobOutput const&) = delete;
    CJobOutput& operator=(CJobOutput const&) = delete;

    // Opens the output where the walk of its path ended (walkOutputPath, with the last link followed only where
    // mayReplace), once the folders it misses are made ({3, ENOENT} before): the job walks its output path once, for
    // its check, its folders and this open. mayReplace: an existing output may be replaced. Without it anything at
    // the output's name (a dangling link included) is codes::OutputExists. codes::OutputThroughOthersEntry when the
    // walk's shared-folder rule refuses what open finds there, codes::OutputNotRead for a FIFO that no program reads,
    // {3, errno} when the file (or the folder for the temporary file) cannot be opened, codes::OutputChanged when a
    // link took the place where the links ended.
    nimbral::gen::Result open(SOutputEnd end, bool mayReplace);

    nimbral::io::internal::IOStream<char>& stream();

    // Removes the named temporary file, unless it was put in place, so that what stands beside the output afterwards
    // is only what other jobs left. The destructor does it too. Where it cannot be removed, that is logged, and
    // leftTemporary names it.
    void removeTemporary();

    // Closes the new file (the job's hold on it, its lock, goes; the write claim stays until this object ends). Where
    // that file is the output in place, the close is the job's own last change to it (COutputLeft, OutputWritten.h),
    // and the record that written gives is final only after it; a write in place closes the file it wrote itself, as
    // its own.
    void letGo();

    // The named temporary file that removeTemporary could not remove (its name in folder()), or empty. It holds what
    // the job wrote: the whole output, once the job has written the output in place. The job's hold on it (its lock)
    // lasts as long as this object.
    std::string const& leftTemporary() const { return m_leftTemporary; }

    // Whether the output, in place, still carries the hand-over mark (kHandedOverMark, LeftBackups.h), which could not
    // be taken off once the rename was done. Only root sees it, and it says of a partial output left beside an
    // output that root's next job may remove it: on an output it does no harm, but it is not the output's own.
    bool handOverMarkLeft() const { return m_markLeft; }

    // Puts the written output in place. Refusals: codes::OutputExists at a new output, codes::OutputChanged,
    // codes::OutputBeingWritten or codes::OutputLockedByProgram where another job or program writes the file that a
    // new output is about to be renamed over (writerOf, WriteClaim.h: asked just before the rename),
    // codes::OutputNotSaved + {3, errno} when flushing it (or writing in place) fails, codes::OutputNotMoved +
    // {3, errno} (not once the output stands at its name: a temporary name that could not be removed after the link
    // that put it there is logged and left for the next job, which removes such names), codes::OutputNotOpened +
    // {3, errno} when the existing file cannot be opened to be written in place,
    // and from a write in place codes::OutputBusy, codes::OutputBusyByProgram, codes::OutputInBackup,
    // codes::OutputWrittenMeanwhile (another program wrote into the file meanwhile: the old contents are back), and
    // codes::Stopped when watch asked it to stop (the file as it was). Only a write in place hears watch: it waits and
    // copies, where naming a file is a moment. Once the output is in place, a folder that cannot be flushed is logged
    // and the output stands. The output's contents mark says it was written whole (in place), or a new output carries
    // none (ContentsMarks.h); watch.writtenWhole hears
    // that it is in place while the job still holds it.
    nimbral::gen::Result2 commit(SInPlaceWatch const& watch);

    // The folder that holds the output (by descriptor, where the walk of its path ended) and the output's name in it,
    // once open has begun: where to look for what earlier jobs left beside the output without walking its path again.
    int folder() const { return m_folder.get(); }
    std::string const& name() const { return m_name; }
    // The regular file that stood at the output when open looked (the one a commit writes in place or replaces), or
    // null where there was none.
    SFileId const* replaced() const { return m_found ? &m_existing : nullptr; }

    // The output as this job left it, once commit has put it in place: the file this job wrote, recorded from the
    // job's own descriptor at its last own change to it, with the watch begun before its last changes
    // (OutputWritten.h). False for an output written directly (a device, a FIFO), and for one named by a link and an
    // unlink that, read back through its name once the job let go of it, did not hold what the job wrote (another
    // program wrote into it meanwhile). The job's close of the file is its
    // own change too, taken through the watch: by letGo (a new file put in place), or by the write in place when it
    // lets go of the file. Asked once the job has let go of the file, so that the record holds what its close did.
    bool written(SOutputWritten& output) const;

private:
    nimbral::gen::Result openDirect(struct stat const& found);
    nimbral::gen::Result openTemporary();
    void claimTemporary();
    nimbral::gen::Result flushForNaming();
    nimbral::gen::Result2 commitNew();
    nimbral::gen::Result2 commitReplacing(SInPlaceWatch const& watch);
    void dropContentsMark();
    bool giveExistingsTraits(struct stat const& existing, int existingPath);
    nimbral::gen::Result2 renameOverExisting();
    std::optional<ELockHolder> writerOfExisting() const;
    void takeHandOverMarkOff();

    SOutputHooks const m_hooks;
    // The temporary file's write claim (WriteClaim.h). Declared before the file, so that it outlives the file's lock:
    // for no moment is the lock held without it, which would tell this job to others as another program.
    CWriteClaim m_claim;
    // Held apart from this object's members, so that its close and the file's can be one own step (~CJobOutput).
    std::optional<nimbral::io::OStreamFile> m_stream{std::in_place};
    // What the job writes, through m_stream: digested where the file may be named by a link and an unlink, so that
    // what it holds at its name can be told from what the job wrote (COutputLeft::keptUntilClose).
    CDigestingStream m_digesting{*m_stream};
    // The temporary file, which m_stream writes through a second descriptor of the same open file description: the
    // job's hold on the file (its lock) goes only once both are closed.
    nimbral::io::CUniqueFd m_file;
    // The temporary file carries kHandedOverMark (LeftBackups.h), to be taken off once it is the output.
    bool m_marked = false;
    // The folder of the file the output's links end at, and that file's name in it.
    nimbral::io::CUniqueFd m_folder;
    std::string m_name;
    // The named temporary file in m_folder, where no unnamed one could be made.
    std::string m_temporary;
    std::string m_leftTemporary;
    // kHandedOverMark could not be taken off the output.
    bool m_markLeft = false;
    bool m_direct = false;
    // The commit wrote the file found at the output in place, rather than putting the new file there.
    bool m_inPlace = false;
    // What open found at the output: a regular file, and which.
    bool m_found = false;
    SFileId m_existing;
    // The output as the job leaves it: watched from before its last own changes, recorded after them, and closed as
    // the job's own change.
    COutputLeft m_left;
};

} // namespace thisapp::internal
