#pragma once

#include "err/Result.h"

// Program codes (category 5) of the job driver: what each one means, when a job or the check before it meets it, and
// the secondary result that comes with it. The error table holds their texts. The functions that return them
// (checkJobFiles, startEncrypt and startDecrypt in JobDriver.h, CJobOutput in JobOutput.h, writeInPlace in
// InPlaceWrite.h) say in which order their steps run and which step gives which code.
namespace thisapp::codes {

// The job names no input file. The first thing a job's check looks at. No secondary.
constexpr nimbral::gen::Result NoInputPath{5, 200};
// The job names no output file. Looked at right after the input path. No secondary.
constexpr nimbral::gen::Result NoOutputPath{5, 202};
// The output is the input, by exact name or, after links, by device and inode: writing it would destroy the input
// while it is read. No secondary.
constexpr nimbral::gen::Result SameFile{5, 206};
// An existing output, when the job may not replace it. Before the job: something is at the output path while
// rewriteOutput is off (a dangling link or a link loop counts). When the finished output takes its name: a file
// appeared at a new output while the job ran, and receives nothing. No secondary.
constexpr nimbral::gen::Result OutputExists{5, 208};
// The finished output could not be flushed to the disk, or a step of a write in place failed, the old contents
// staying in the file (secondary: {3, errno}; {3, ENOSPC} when the disk cannot hold the new contents, every name then
// as it was).
constexpr nimbral::gen::Result OutputNotSaved{5, 209};
// The finished output could not be named: linked to its name as a new output, or renamed over the output path
// (secondary: {3, errno}). Not once the output stands at its name whole: where a rename is a link and an unlink, an
// unlink that fails after the link leaves only a second name of the output, which the job logs and the next job
// removes.
constexpr nimbral::gen::Result OutputNotMoved{5, 210};
// The output is a FIFO that no program has open for reading, or a kernel link (/dev/stdout, /dev/fd/N,
// /proc/PID/fd/N) that stands for a pipe no program reads: writing to it would wait for ever. Found by the check for
// a kernel link, and when the job opens its output for a FIFO (the check leaves a FIFO closed: closing it again would
// end the input of the program that reads it). A pipe, terminal or device with a reader is written directly. No
// secondary.
constexpr nimbral::gen::Result OutputNotRead{5, 211};
// The file found at the output when the job started is no longer there (removed, or another file or a link took its
// name): nothing is written. Met when the job opens its output, and when it puts or writes the finished output in
// place. No secondary.
constexpr nimbral::gen::Result OutputChanged{5, 212};
// The existing output is a regular file that must be written in place (it keeps its inode: other hard links, an owner
// or attributes a new file cannot be given) and cannot be opened for reading and writing; reading is needed for the
// backup copy of its old contents. Found by the check, and again when the job writes it (secondary: {3, errno}).
constexpr nimbral::gen::Result OutputNotOpened{5, 213};
// The existing output must be written in place, and another program holds a lease on it (a read or write lease:
// Samba's oplocks, some backup tools) that it did not let go of within the kernel's lease-break-time, though the job's
// open asked it to. Met when the job opens the file to write it in place; the check before the job lets such a file
// pass, the job's open waiting for the holder. No secondary.
constexpr nimbral::gen::Result OutputHeldByProgram{5, 227};
// Another job kept the existing output claimed (WriteClaim.h: locked for writing, or claimed alone where its file
// system has no locks) longer than a job waits for it (a minute), while this job was to write it in place. Told as
// another job's or program's: whoever holds the claim is taken for a job, and any program may hold one. No secondary.
constexpr nimbral::gen::Result OutputBusy{5, 214};
// As codes::OutputBusy, where the one that kept the lock was known to be another program (a lock of either kind, a
// read lock included, held without the claim), as the job's wait said. No secondary.
constexpr nimbral::gen::Result OutputBusyByProgram{5, 224};
// A write in place failed and its old contents could not be put back into the file: they are in the backup copy
// beside it, which stays (secondary: the first failure's {3, errno}; empty when that was a Stop or another program's
// write, codes::OutputWrittenMeanwhile).
constexpr nimbral::gen::Result OutputInBackup{5, 215};
// Another program wrote into the existing output, or cut it, while the job wrote it in place (ignoring the job's locks,
// as any program may): the output did not hold what the job wrote once it was written, and its old contents were put
// back as for any failed write in place. No secondary.
constexpr nimbral::gen::Result OutputWrittenMeanwhile{5, 225};
// The job was stopped while its output was being written in place; the output is as it was before the job. The job
// driver turns it into a stopped end with an empty result, as the engine reports a Stop. No secondary.
constexpr nimbral::gen::Result Stopped{5, 1004};
// The output may not be written or made there: the system refuses it as it would refuse a shell redirect, whichever
// job it is. The secondary, {3, errno}, says why; the usual ones:
//   EACCES, EROFS: the entry at the end may not be written, or the folder that is to take a new file (for a new
//     output, the nearest of its folders that exists) takes none: access lists, read-only mounts and file systems
//     that take no files (/sys) all count;
//   EISDIR: the output path ends at a folder;
//   EPERM: the file is append-only or immutable;
//   ELOOP: links that lead in a circle, or further than the system follows;
//   ENOTDIR: a file or a dangling link stands where a folder is needed (a link's text naming a missing folder, however
//     deep);
//   any other: a folder on the way may not be searched or vanished, a missing folder cannot be made, or the output
//     cannot be opened.
constexpr nimbral::gen::Result OutputRefused{5, 216};
// The output path ends in "/" (itself or the last link on it), so it names a folder and no file. No secondary.
constexpr nimbral::gen::Result OutputNoName{5, 217};
// The output path leads through a link of the kernel's (/dev/fd/N, /proc/PID/fd/N, /dev/stdout) to a regular file,
// or one already deleted: the file would be written through the descriptor, and a failed job could not leave its old
// contents. The file's own name is needed. No secondary.
constexpr nimbral::gen::Result OutputThroughDescriptor{5, 218};
// The output path passes through (or ends at) another user's folder, file, FIFO or link in a shared folder such as
// /tmp: an entry of any kind on the way (the start folder's path included, each folder and link, and the folder a
// ".." leads to) or at the end, in a folder that everyone may write, or a sticky one its group may write, owned by
// neither this user, nor the folder's owner, nor root. The
// shared-folder rule refuses it wherever the job meets such an entry: in the check's walk, among the folders the job
// makes, and at the output's name when the job opens it. Also, wherever it stands (a team folder included), a link
// that another user made (not root) and that leads to what is not that user's own: a file, or the folder that would
// take a new output, of a third user's or of root's (judgeReachedThroughLink, OutputPath.h). Shown with the system's
// word for it, {3, EACCES}.
constexpr nimbral::gen::Result OutputThroughOthersEntry{5, 219};
// The output path cannot be judged from the root down: it is relative and the start folder has no path from the root
// any more (it was deleted, or lies outside this process's root), or it passes through a kernel link (/proc/self/cwd,
// /dev/fd/N) that stands for such a folder, or the folder's path leads elsewhere by the time it is walked. Name the
// output by a path from the root. No secondary.
constexpr nimbral::gen::Result OutputStartUnknown{5, 220};
// Another job is writing the existing output right now (it holds the file's write claim: WriteClaim.h); a read lock
// alone does not count. Found by checkJobFiles, so a window refuses the job before it asks for the secret, and asked
// again just before a job renames its output over the file: the other's later writes would land in the replaced file,
// which no name leads to any more. A job that writes the output in place waits for the other instead
// (codes::OutputBusy). No secondary.
constexpr nimbral::gen::Result OutputBeingWritten{5, 221};
// Another program (not a job of this one: no write claim) holds a write lock on the existing output (a record lock of
// a process or an open file description, or an exclusive flock() lock).
// Found and asked again where codes::OutputBeingWritten is, with the same consequences. No secondary.
constexpr nimbral::gen::Result OutputLockedByProgram{5, 223};

} // namespace thisapp::codes
