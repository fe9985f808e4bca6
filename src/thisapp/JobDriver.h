#pragma once

#include "crypto/Alg.h"
#include "crypto/engine/DecryptCallback.h"
#include "crypto/engine/EncryptCallback.h"
#include "crypto/engine/SymmetricDecryptor.h"
#include "crypto/engine/SymmetricEncryptor.h"
#include "err/Result.h"
#include "thisapp/EncryptData.h"
#include "thisapp/JobOutputCallback.h"
#include "thisapp/LeftBackups.h"

#include <memory>

// The functions between the window and the cipher engine. They keep no state and run on the caller's thread; every
// refusal of the engine and job functions is logged at the Error level under the function's name.
namespace thisapp {

// The encryptor (decryptor) of an algorithm, or an empty pointer when its library is not served or the factory
// fails.
std::shared_ptr<nimbral::crypto::ISymmetricEncryptor> getEncryptor(
    nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg> const& alg);
std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> getDecryptor(
    nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg> const& alg);

// Every check of a job that needs neither its secret nor its engine, so a job that cannot run is refused before the
// user is asked for a password. Reads inputPath, outputPath and rewriteOutput; in this order:
//   {5,200} no input path; {5,202} no output path;
//   {3, errno} the input cannot be opened for reading (missing, no permission); {5,207} it is not a regular file;
//   {5,206} the output is the input (by exact name, or by device and inode after links);
//   then the output path is walked as the job walks it (walkOutputPath, OutputPath.h), following the last link only
//   with rewriteOutput:
//   {5,217} it ends in "/" and names no file;
//   {5,219} + {3, EACCES} an entry of any kind on the way to the output (each folder and link, and the folder a
//           ".." leads to) or at its end, in a sticky folder that everyone may write, owned by neither this user, nor
//           the folder's owner, nor root: the path passes through another user's folder or file in a shared folder;
//           {5,216} + {3, ELOOP} links that lead in a circle, {5,216} + {3, ENOTDIR} a file or a dangling link where
//           a folder is needed (a link's text naming a missing folder, however deep), {5,216} + {3, errno} a folder
//           on the way that may not be searched;
//   {5,218} a link of the kernel's (/dev/stdout, /dev/fd/N, /proc/PID/fd/N) that stands for a file, deleted or not;
//           {5,211} one that stands for a pipe no program reads (a pipe, terminal or device is written directly);
//   {5,208} something is at the output path while rewriteOutput is off (a dangling link or a link loop counts);
//   then the entry the walk ended at:
//   {5,216} + {3, errno} it exists and may not be written, as a shell redirect would refuse it ({3,EACCES},
//           {3,EROFS}, {3,EISDIR} for a folder), {5,216} + {3,EPERM} it is append-only or immutable;
//   {5,213} + {3, errno} it is a regular file that must be written in place (needsInPlace) and cannot be opened for
//           reading and writing; {5,216} + {3, errno} it is one that is replaced and its folder takes no new file;
//   {5,216} + {3, errno} it does not exist (a new output, or the end of a dangling link) and its folder, or the
//           nearest of its folders that exists, takes no new file (ACLs, read-only mounts, file systems that take no
//           files such as /sys all count: a file is made and dropped there for a try, unnamed where the file system
//           has such files).
// A FIFO is not opened here: closing it again would end the input of the program that reads it; the job refuses one
// that no program reads ({5,211}) when it opens it, before it begins. A pipe behind a kernel link is opened here
// (the process holding that descriptor keeps the pipe open, so its reader sees no end). Makes nothing but the dropped
// try: missing folders are made only when the job starts. startEncrypt and startDecrypt run it first, so the window and
// the driver refuse a job with the same codes, and the job goes on from where its walk ended. Logs nothing.
// found, if given: what earlier jobs left beside the output (sideFilesBeside, LeftBackups.h), read through the
// folder the walk ended at; empty when the job is refused.
nimbral::gen::Result2 checkJobFiles(SEncryptData const& data, SSideFiles* found = nullptr);

// Runs one job from the input file to the output file. Refused before anything is made or opened for writing:
// {5,4006} no engine, then the refusals of checkJobFiles, then {5,8} the engine is busy, {5,4040} / {5,4041} a key
// or IV of the wrong length. Then the output's missing folders are made, from the deepest folder the check's walk
// found ({5,216} + {3, errno} when one cannot be); they are removed again unless the job's output is kept. How the
// output is written and put in place is CJobOutput's (JobOutput.h): a failed or stopped job leaves the output path
// as it was, whether the output is written beside the path and renamed into place or, where a rename would lose what
// the existing file carries, written in place; an output that is a device or FIFO is written directly. The callback
// hears the job's end only once the output is settled, with the same result as returned. Results after the
// refusals: the open results ({5,216} + {3, errno}, {5,211} a FIFO no program reads), the job's own result, or the
// commit's refusals when the finished output cannot be put in place: {5,208} a file appeared at a new output,
// {5,209} / {5,210} it cannot be flushed or named, {5,212} the file found at the start was removed or replaced
// meanwhile, {5,213} the file to be written in place cannot be opened, {5,214} another job keeps it locked, {5,215} a
// failed write in place could not put the old contents back (they are in the backup copy beside the output). A write
// in place tells its progress through outputCallback's onOutputSaving and ends on the engine's Stop: the callback
// then hears a stopped end with an empty result, as from the engine, and the output is as it was. Before the output
// is opened, partial outputs "<name>.quorvane-partial-XXXXXXXX" that this user's killed jobs left beside it, and
// that no living job holds, are removed (removeAbandonedPartials, LeftBackups.h). Once the output is settled, what
// earlier jobs left beside it (backup copies, partial outputs it could not remove) is read through the output's
// folder descriptor, logged at the Warning level, told to outputCallback's onSideFilesFound before the finished
// report, and left alone. outputCallback may be null.
nimbral::gen::Result2 startEncrypt(SEncryptData const& data,
    std::shared_ptr<nimbral::crypto::ISymmetricEncryptor> encryptor, nimbral::crypto::IEncryptCallback* callback,
    IJobOutputCallback* outputCallback = nullptr);
nimbral::gen::Result2 startDecrypt(SEncryptData const& data,
    std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> decryptor, nimbral::crypto::IDecryptCallback* callback,
    IJobOutputCallback* outputCallback = nullptr);

} // namespace thisapp
