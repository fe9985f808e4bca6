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
#include <string>

// The functions between the window and the cipher engine. They keep no state and run on the caller's thread; every
// refusal of the engine and job functions is logged at the Error level under the function's name, except those the
// engine would give itself (a busy engine, a key or IV of the wrong length): the job's own failures are its caller's
// to log.
namespace thisapp {

// The encryptor (decryptor) of an algorithm, or an empty pointer when its library is not served or the factory
// fails.
std::shared_ptr<nimbral::crypto::ISymmetricEncryptor> getEncryptor(
    nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg> const& alg);
std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> getDecryptor(
    nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg> const& alg);

// Every check of a job that needs neither its secret nor its engine, so a job that cannot run is refused before the
// user is asked for a password. Reads inputPath, outputPath and rewriteOutput. In order, the first refusal ending
// them: the two paths are named; the input opens for reading as a regular file whose size the system knows (not one
// under /proc that says it is empty: IStreamFile::openRegular); the output is not the input; the
// output path is walked as the job walks it (walkOutputPath, OutputPath.h), following the last link only with
// rewriteOutput; something at its end is there only with rewriteOutput; and what the job would write can be written:
// an existing entry as a shell redirect would write it (and neither append-only nor immutable), a file written in
// place opened for reading and writing, and the folder that takes a new file tried with one made and dropped
// (unnamed where the file system has such files). JobCodes.h says which code each refusal gives. A FIFO is not
// opened here: closing it again would end the input of the program that reads it; the job refuses one that no
// program reads when it opens it. A pipe behind a kernel link is opened here (the process holding that descriptor
// keeps the pipe open, so its reader sees no end). Nothing here waits: a file that another program holds a lease on
// passes (the system found it readable, or writable, before it refused it for the lease; the open has asked the
// holder to let go), and the job's own open waits for it. Makes nothing but the dropped try, and logs nothing.
// startEncrypt and startDecrypt run it first, so the window and the driver refuse a job with the same codes. One
// refusal is this check's alone: an existing output that another job or program writes right now
// (codes::OutputBeingWritten, codes::OutputLockedByProgram: writerOf in WriteClaim.h), so the window asks for no
// secret; a job that has begun waits for the other when it comes to write its output in place, and refuses with the
// same code where the writer is still there just before it renames a new output over the file.
// found, if given: what earlier jobs left beside the output (sideFilesBeside, LeftBackups.h), read through the
// folder the walk ended at; empty when the job is refused.
nimbral::gen::Result2 checkJobFiles(SEncryptData const& data, SSideFiles* found = nullptr);

// What earlier jobs left beside the output at outputPath (sideFilesBeside, LeftBackups.h), found as the job would
// find its output: the path walked as the job walks it with the last link followed (walkOutputPath, OutputPath.h),
// and read through the folder the walk ended at. Only looks: nothing is opened for writing and nothing is made, not
// even the try in the folder that checkJobFiles makes, and no input is needed. Empty where the walk refuses the path
// or a folder on the way is missing. For a window that tells the user of them while the output is being chosen.
SSideFiles sideFilesOfOutput(std::string const& outputPath);

// Runs one job from the input file to the output file. Refused before anything is made or opened for writing: no
// engine (nimbral::crypto::codes::EngineNotKeyed), the refusals of checkJobFiles, a busy engine, and, outside
// password mode, a key or IV of the wrong length. The job makes no folder: an output whose folder is missing fails
// where it is opened, after the input ({codes::OutputRefused, {3, ENOENT}}); a caller makes the folders first
// (createDirForFile, FileHelpers.h). Partial outputs that this user's killed jobs left beside the output are removed,
// and the output is written as CJobOutput (JobOutput.h) writes it: a failed or stopped job leaves the output path as it
// was. The callback hears the job's end only once the output is settled, with the same result as returned; a Stop while
// the output is written in place ends as a stopped job with an empty result, the output as it was. A job that wrote the
// output whole marks the backup copies beside it that were made of the file it wrote over as older, while it still
// holds the output (markBackupsOlder, LeftBackups.h); once the output is settled, what earlier jobs left beside it,
// with a partial output the job could not remove (sideFilesBeside) and the job's own temporary file where it could not
// be removed (SSideFiles::outputCopies once the output was written whole from it), is logged at the Warning level and
// told to outputCallback's onSideFilesFound before the finished report, and left alone; how the output was put in
// place, where the user is to know it (a file system without file locks, a hand-over mark that stays on the output),
// is told to its onOutputNotice. outputCallback may be null.
// Another program's lease on the input, or on an output written in place, is waited for as a blocking open would wait
// (io::openThroughLease, LeaseWait.h): {5,226} for the input, codes::OutputHeldByProgram for the output, where the
// holder has not let go within the kernel's lease-break-time; a Stop ends either wait, and the job is told as stopped
// (the finished report says so, with an empty result), as any Stop is.
nimbral::gen::Result2 startEncrypt(SEncryptData const& data,
    std::shared_ptr<nimbral::crypto::ISymmetricEncryptor> encryptor, nimbral::crypto::IEncryptCallback* callback,
    IJobOutputCallback* outputCallback = nullptr);
nimbral::gen::Result2 startDecrypt(SEncryptData const& data,
    std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> decryptor, nimbral::crypto::IDecryptCallback* callback,
    IJobOutputCallback* outputCallback = nullptr);

namespace internal {

struct SOutputHooks;

// startEncrypt and startDecrypt with the tests' hooks at the moments of writing the output (OutputHooks.h); the
// program passes none.
nimbral::gen::Result2 startEncrypt(SEncryptData const& data,
    std::shared_ptr<nimbral::crypto::ISymmetricEncryptor> encryptor, nimbral::crypto::IEncryptCallback* callback,
    IJobOutputCallback* outputCallback, SOutputHooks const* hooks);
nimbral::gen::Result2 startDecrypt(SEncryptData const& data,
    std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> decryptor, nimbral::crypto::IDecryptCallback* callback,
    IJobOutputCallback* outputCallback, SOutputHooks const* hooks);

} // namespace internal

} // namespace thisapp
