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
// user is asked for a password. Reads inputPath, outputPath and rewriteOutput. The checks run in this order, and the
// first refusal ends them (what each code means, and its secondary, is in JobCodes.h):
//   1. codes::NoInputPath, then codes::NoOutputPath;
//   2. the input is opened for reading: the system's {3, errno} when it cannot be (missing, no permission),
//      nimbral::io::codes::NotRegularFile when it is no regular file;
//   3. codes::SameFile;
//   4. the output path is walked as the job walks it (walkOutputPath, OutputPath.h), following the last link only with
//      rewriteOutput, each entry judged as the walk meets it: codes::OutputNoName, codes::OutputThroughOthersEntry,
//      codes::OutputRefused (links in a circle, a folder needed where there is none, a folder that may not be
//      searched), and, at a link of the kernel's, codes::OutputThroughDescriptor or codes::OutputNotRead;
//   5. codes::OutputExists when something is at the output path while rewriteOutput is off;
//   6. the entry the walk ended at, when it exists: codes::OutputRefused when a shell redirect would refuse it, or it
//      is append-only or immutable; then, for a regular file that must be written in place (needsInPlace),
//      codes::OutputNotOpened when it cannot be opened for reading and writing, and for one that is replaced,
//      codes::OutputRefused when its folder takes no new file;
//   7. when it does not exist (a new output, or the end of a dangling link): codes::OutputRefused when its folder, or
//      the nearest of its folders that exists, takes no new file. A file is made and dropped there for a try,
//      unnamed where the file system has such files.
// A FIFO is not opened here: closing it again would end the input of the program that reads it; the job refuses one
// that no program reads (codes::OutputNotRead) when it opens it, before it begins. A pipe behind a kernel link is
// opened here (the process holding that descriptor keeps the pipe open, so its reader sees no end). Makes nothing but
// the dropped try: missing folders are made only when the job starts. startEncrypt and startDecrypt run it first, so
// the window and the driver refuse a job with the same codes, and the job goes on from where its walk ended. Logs
// nothing.
// found, if given: what earlier jobs left beside the output (sideFilesBeside, LeftBackups.h), read through the
// folder the walk ended at; empty when the job is refused.
nimbral::gen::Result2 checkJobFiles(SEncryptData const& data, SSideFiles* found = nullptr);

// Runs one job from the input file to the output file. Refused before anything is made or opened for writing, in
// this order: nimbral::crypto::codes::EngineNotKeyed when there is no engine, the refusals of checkJobFiles,
// nimbral::crypto::codes::Busy, then, outside password mode, nimbral::crypto::codes::WrongKeyLength and
// WrongIvLength. Then the output's missing folders are made, from the deepest folder the check's walk found
// (codes::OutputRefused when one cannot be, codes::OutputThroughOthersEntry for one that another user made
// meanwhile); they are removed again unless the job's output is kept. How the output is written and put in place is
// CJobOutput's (JobOutput.h): a failed or stopped job leaves the output path as it was, whether the output is written
// beside the path and renamed into place or, where a rename would lose what the existing file carries, written in
// place; an output that is a device or FIFO is written directly. The callback hears the job's end only once the
// output is settled, with the same result as returned. Results after the refusals: those of CJobOutput::open
// (codes::OutputRefused for the system's refusals, codes::OutputExists, codes::OutputThroughOthersEntry,
// codes::OutputNotRead, codes::OutputChanged), the job's own result, or those of CJobOutput::commit when the finished
// output cannot be put in place (codes::OutputExists, codes::OutputNotSaved, codes::OutputNotMoved,
// codes::OutputChanged, codes::OutputNotOpened, codes::OutputBusy, codes::OutputInBackup). A write in place tells
// its progress through outputCallback's onOutputSaving and ends on the engine's Stop: the callback then hears a
// stopped end with an empty result, as from the engine (codes::Stopped is not returned), and the output is as it
// was. Before the output is opened, partial outputs "<name>.quorvane-partial-XXXXXXXX" that this user's killed jobs
// left beside it, and that no living job holds, are removed (removeAbandonedPartials, LeftBackups.h). Once the
// output is settled, what earlier jobs left beside it (backup copies, partial outputs it could not remove) is read
// through the output's folder descriptor, logged at the Warning level, told to outputCallback's onSideFilesFound
// before the finished report, and left alone. outputCallback may be null.
nimbral::gen::Result2 startEncrypt(SEncryptData const& data,
    std::shared_ptr<nimbral::crypto::ISymmetricEncryptor> encryptor, nimbral::crypto::IEncryptCallback* callback,
    IJobOutputCallback* outputCallback = nullptr);
nimbral::gen::Result2 startDecrypt(SEncryptData const& data,
    std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> decryptor, nimbral::crypto::IDecryptCallback* callback,
    IJobOutputCallback* outputCallback = nullptr);

} // namespace thisapp
