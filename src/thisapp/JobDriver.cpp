#include "thisapp/JobDriver.h"

#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/cryptopp/DecryptorFactory.h"
#include "crypto/engine/cryptopp/EncryptorFactory.h"
#include "io/IStreamFile.h"
#include "io/IoCodes.h"
#include "io/LeaseWait.h"
#include "thisapp/FileHelpers.h"
#include "thisapp/FileIdentity.h"
#include "thisapp/FileWatch.h"
#include "thisapp/InPlaceNeed.h"
#include "thisapp/InodeFlagsLinux.h"
#include "thisapp/JobCallbackRelay.h"
#include "thisapp/JobCodes.h"
#include "thisapp/JobLog.h"
#include "thisapp/JobOutput.h"
#include "thisapp/OutputHooks.h"
#include "thisapp/OutputPath.h"
#include "thisapp/SideFilesText.h"
#include "thisapp/WriteClaim.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace thisapp {

namespace {

using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;
using nimbral::gen::Result;
using nimbral::gen::Result2;
using Alg = nimbral::crypto::internal::SAlg<ESymAlg>;
namespace engineCodes = nimbral::crypto::codes;
using Output = nimbral::io::internal::IOStream<char>;
using nimbral::gen::errnoResult;

Result2 refuse(char const* tag, char const* text, Result code)
{
    internal::logJobError(tag, text);
    return {code, {}};
}

// A file the job cannot open, the input or the output, is logged with the failure's codes alone.
constexpr char kInputNotOpened[] = "Failed to open input file. Error: ";

std::string withCodes(char const* text, Result2 const& failure)
{
    return text + nimbral::gen::toString(failure.primary, failure.secondary);
}

// A refusal of checkJobFiles with the line the driver logs for it.
struct SRefusal
{
    Result2 result;
    std::string logText;
};

SRefusal refusal(Result code, char const* text)
{
    return {{code, {}}, text};
}

SRefusal causeRefusal(Result2 const& result, char const* text)
{
    return {result, text + internal::causeText(result)};
}

// A system's refusal of the output, marked as the output's: the words shown for it then speak of the output file,
// not of the job.
Result2 outputProblem(Result cause)
{
    // The shared-folder rule's own refusal keeps the system's word for it as its cause.
    if (cause == codes::OutputThroughOthersEntry)
        return {cause, errnoResult(EACCES)};
    return cause.category == 3 ? Result2{codes::OutputRefused, cause} : Result2{cause, {}};
}

constexpr char kMayNotBeWritten[] = "Output file may not be written. Error: ";
constexpr char kCannotBeCreated[] = "Output file cannot be created. Error: ";
constexpr char kOthersEntry[]
    = "The output path passes through another user's folder or file in a shared folder. Error: ";

// Opening it is the one sure test that the input can be read: permissions, ACLs and read-only mounts all count, and a
// FIFO or device shows itself without blocking. A file that another program holds a lease on passes without a wait
// (the window checks before it asks for the secret, on its own thread): the system has found it readable before it
// refused it for the lease, and this open has asked the holder to let go; the job's own open waits for that.
SRefusal checkInput(std::string const& path)
{
    nimbral::io::IStreamFile in;
    Result const opened = in.openRegular(path.c_str(), nimbral::io::SLeaseWait::oneTry());
    if (opened.isSet() && opened != nimbral::io::codes::HeldByProgram)
        return {{opened, {}}, withCodes(kInputNotOpened, {opened, {}})};
    return {};
}

// A new output, or the folders on its way: made and dropped once for a try (see tryMakeFile), so that permissions,
// access lists, read-only mounts and file systems that take no files (/sys) all count.
SRefusal checkNewOutput(internal::SOutputEnd const& end)
{
    std::string const& name = end.missing.empty() ? end.name : end.missing.front();
    int const err = internal::tryMakeFile(end.folder.get(), name);
    if (err != 0)
        return causeRefusal(outputProblem(errnoResult(err)), kCannotBeCreated);
    return {};
}

// A regular file that must keep its inode is opened for reading and writing as the write in place will open it; any
// other is replaced by a new file in its folder, which must take one, even where the file itself could be written.
// Another program's lease on the file lets it pass, as it lets the input pass (checkInput).
SRefusal checkReplacedFile(internal::SOutputEnd const& end)
{
    nimbral::io::CUniqueFd const existing(
        ::openat(end.folder.get(), end.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!existing)
        return causeRefusal(outputProblem(errnoResult(errno)), kMayNotBeWritten);
    if (internal::needsInPlace(existing.get(), end.entry)) {
        nimbral::io::CUniqueFd const fd(nimbral::io::openThroughLease(end.folder.get(), end.name.c_str(),
            O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0, nimbral::io::SLeaseWait::oneTry()));
        if (!fd && errno != EWOULDBLOCK) {
            return causeRefusal({codes::OutputNotOpened, errnoResult(errno)},
                "The existing output file must be read and written in place and cannot be opened for both. Error: ");
        }
        return {};
    }
    int const err = internal::tryMakeFile(end.folder.get(), end.name);
    if (err != 0)
        return causeRefusal(outputProblem(errnoResult(err)), kMayNotBeWritten);
    return {};
}

// What the job would write to, an existing entry at the end of the links: only where a shell redirect could write
// it, and neither append-only nor immutable (the system would refuse its replacement only after the whole job).
// A FIFO is not opened here to see whether a program reads it: closing it again would end that program's input. The
// job's open refuses one without a reader before the job begins.
SRefusal checkExistingOutput(internal::SOutputEnd const& end)
{
    if (S_ISDIR(end.entry.st_mode))
        return causeRefusal(outputProblem(errnoResult(EISDIR)), kMayNotBeWritten);
    if (::faccessat(end.folder.get(), end.name.c_str(), W_OK, AT_EACCESS) != 0)
        return causeRefusal(outputProblem(errnoResult(errno)), kMayNotBeWritten);
    if (internal::refusesRewrite(end.folder.get(), end.name))
        return causeRefusal(outputProblem(errnoResult(EPERM)), kMayNotBeWritten);
    if (S_ISREG(end.entry.st_mode))
        return checkReplacedFile(end);
    return {};
}

// Something at the output path is replaced only by choice. The output path is walked as the job walks it, and what
// it ends at is judged: an existing entry as above, a missing one (a new output, or the end of a dangling link) by
// trying its folder, or the nearest of its folders that exists.
SRefusal checkOutput(SEncryptData const& data, internal::SOutputEnd& end)
{
    std::string const& path = data.outputPath;
    Result const walked = internal::walkOutputPath(path, data.rewriteOutput, end);
    if (walked == codes::OutputNoName)
        return refusal(codes::OutputNoName, "Output path names no file");
    if (walked == codes::OutputThroughDescriptor)
        return refusal(codes::OutputThroughDescriptor, "Output path leads to a file through an open descriptor");
    if (walked == codes::OutputStartUnknown)
        return refusal(codes::OutputStartUnknown, "Output path starts from a folder that has no path from the root");
    if (walked.isSet())
        return causeRefusal(
            outputProblem(walked), walked == codes::OutputThroughOthersEntry ? kOthersEntry : kMayNotBeWritten);
    if (end.exists && !data.rewriteOutput)
        return refusal(codes::OutputExists, "Output file already exists");
    return end.exists ? checkExistingOutput(end) : checkNewOutput(end);
}

SRefusal checkFiles(SEncryptData const& data, internal::SOutputEnd& end)
{
    if (data.inputPath.empty())
        return refusal(codes::NoInputPath, "Input file not defined");
    if (data.outputPath.empty())
        return refusal(codes::NoOutputPath, "Output file not defined");
    // Before any file is opened: the input named as its own output is refused whatever the input is.
    if (namesOneFile(data.inputPath, data.outputPath))
        return refusal(codes::SameFile, "Output file name matches the name of the input file");
    SRefusal input = checkInput(data.inputPath);
    if (input.result.isSet())
        return input;
    return checkOutput(data, end);
}

// An output that another job or program writes now is refused here, before the secret is asked for; a job that has
// begun waits for the other one instead where it writes the output in place, and asks again before it renames a new
// output over it.
Result2 checkNotBeingWritten(internal::SOutputEnd const& end)
{
    if (!end.exists || !S_ISREG(end.entry.st_mode))
        return {};
    return {internal::writtenNowRefusal(internal::writerOf(end.folder.get(), end.name)), {}};
}

// Everything that refuses a job is tested before the output is opened, so a refused job never touches its output.
// end: where the output path led, for the job to go on from.
template <class Engine>
Result2 checkJob(char const* tag, SEncryptData const& data, Engine const* engine, internal::SOutputEnd& end)
{
    if (engine == nullptr)
        return refuse(tag, "Cryptographic engine is not loaded", engineCodes::EngineNotKeyed);
    SRefusal const files = checkFiles(data, end);
    if (files.result.isSet()) {
        internal::logJobError(tag, files.logText);
        return files.result;
    }
    // The engine would refuse these itself, as the job's own failures, which the driver does not log; refused here
    // so that the output is not touched.
    if (engine->isBusy())
        return {engineCodes::Busy, {}};
    if (!data.passwordMode && data.key.size() != engine->keySize())
        return {engineCodes::WrongKeyLength, {}};
    if (!data.passwordMode && data.iv.size() != engine->ivSize())
        return {engineCodes::WrongIvLength, {}};
    return {};
}

Result2 logFailure(char const* tag, char const* text, Result2 const& failure)
{
    internal::logJobError(tag, text + internal::causeText(failure));
    return failure;
}

Result2 logCodes(char const* tag, char const* text, Result2 const& failure)
{
    internal::logJobError(tag, withCodes(text, failure));
    return failure;
}

// Once the job has written the output whole, and while it still holds it, the backup copies this user's earlier jobs
// made of that file hold older contents: marked so for every later look, and told so in this job's own report even
// where they cannot be marked. The paths of those copies.
std::vector<std::string> markOlder(char const* tag, internal::CJobOutput const& out)
{
    int err = 0;
    std::vector<std::string> older = internal::markBackupsOlder(out.folder(), out.name(), out.replaced(), err);
    if (err != 0) {
        internal::logJobWarning(tag,
            "Failed to mark the backup copies beside the output file as older contents; later jobs cannot tell "
            "them so. Error: "
                + internal::causeText({errnoResult(err), {}}));
    }
    return older;
}

// Runs the job over the open files through the relay and puts the output in place when the job succeeded, stopping
// that when stopRequested says so (stopped is then set). older: the backup copies known as older contents once the
// output was written whole, judged while the job held it.
template <class Run>
Result2 writeAndCommit(char const* tag, nimbral::io::IStreamFile& in, internal::CJobOutput& out,
    internal::CJobCallbackRelay& relay, std::function<bool()> const& stopRequested, Run run, bool& stopped,
    std::vector<std::string>& older)
{
    Result2 const result = run(in, out.stream(), &relay);
    if (result.isSet() || !relay.reportedSuccess())
        return result;
    internal::SLockWatch const lock{[&relay](float percent) { relay.outputSaving(percent); },
        [&relay](EOutputNotice notice) { relay.outputNotice(notice); },
        [&relay](ELockHolder holder) { relay.outputWaiting(holder); }};
    Result2 const saved = out.commit({stopRequested, lock, [&] { older = markOlder(tag, out); }});
    if (saved.primary == codes::Stopped) {
        stopped = true;
        return {};
    }
    if (saved.isSet())
        return logFailure(tag, "Failed to save output file. Error: ", saved);
    if (out.handOverMarkLeft())
        relay.outputNotice(EOutputNotice::HandOverMarkLeft);
    return {};
}

// Whether path (as the side files are named: the folder's path and the name, or the name alone) names name.
bool namesFile(std::string const& path, std::string const& name)
{
    if (path.size() < name.size() || path.compare(path.size() - name.size(), name.size(), name) != 0)
        return false;
    return path.size() == name.size() || path[path.size() - name.size() - 1] == '/';
}

// The job's own temporary file, which it could not remove, is among the partial outputs it finds once it has let go of
// it. Where the job wrote the output whole from it, it is no partial output but a second copy of the output.
void tellOwnCopy(SSideFiles& found, std::string const& temporary)
{
    auto const own = std::find_if(found.partials.begin(), found.partials.end(),
        [&temporary](SSideFile const& partial) { return namesFile(partial.path, temporary); });
    if (own == found.partials.end())
        return;
    found.outputCopies.push_back(*own);
    found.partials.erase(own);
}

// The input as the job read it: the state it had when it was opened, what its descriptor shows was done to it now
// that the job has read it, and the watch on it (held on past the job). A file that cannot be examined any more counts
// as changed: nothing vouches for it.
SInputRead inputReadOf(nimbral::io::IStreamFile const& in, struct stat const& opened, std::shared_ptr<CFileWatch> watch)
{
    SInputRead read;
    read.opened = SFileState::of(opened);
    read.watch = std::move(watch);
    struct stat now
    {
    };
    read.whileRead = in.fileStatus(now) ? changeBetween(read.opened, SFileState::of(now), read.watch != nullptr)
                                        : EFileChange::Contents;
    return read;
}

// Opens the input (a regular file only), removes the partial outputs killed jobs left, opens the output where the
// check's walk ended and runs the job (writeAndCommit). The job makes no folder: an output whose folder is missing
// fails where it is opened, as a shell redirect would; the caller makes the folders first (createDirForFile,
// FileHelpers.h). The files are closed, and a temporary output is removed, before the result is returned.
// found: what is left beside the output once it is settled, as far as the output's folder was reached, the job's own
// temporary file included where it could not be removed.
template <class Run>
Result2 runOnFiles(char const* tag, SEncryptData const& data, internal::SOutputEnd end,
    internal::CJobCallbackRelay& relay, std::function<bool()> const& stopRequested, Run run, bool& stopped,
    SSideFiles& found, internal::SOutputHooks const* hooks)
{
    nimbral::io::IStreamFile in;
    Result r = in.openRegular(data.inputPath.c_str(),
        internal::leaseWaitOf(hooks != nullptr ? *hooks : internal::SOutputHooks{}, stopRequested));
    // Stopped while the open waited for another program's lease on the input: told as any stopped job is.
    if (r == errnoResult(ECANCELED)) {
        stopped = true;
        return {};
    }
    if (r.isSet())
        return logCodes(tag, kInputNotOpened, {r, {}});
    // Made before the first read, on the very file read, so that any program's write to it from here on is seen,
    // whatever its times say afterwards.
    std::shared_ptr<CFileWatch> watch = CFileWatch::onOpenFile(in.descriptor());
    struct stat opened
    {
    };
    bool const inputKnown = in.fileStatus(opened);
    // Partial outputs that killed jobs left beside this one would otherwise stay for good. Where the output's folder
    // is missing, the folder the walk ended at is another one.
    if (end.missing.empty())
        internal::removeAbandonedPartials(end.folder.get(), end.name);
    std::optional<internal::CJobOutput> out(std::in_place, hooks);
    r = out->open(std::move(end), data.rewriteOutput);
    std::vector<std::string> older;
    Result2 const result = r.isSet() ? logCodes(tag, "Failed to open output file. Error: ", outputProblem(r))
                                     : writeAndCommit(tag, in, *out, relay, stopRequested, run, stopped, older);
    bool const writtenWhole = !result.isSet() && !stopped && relay.reportedSuccess();
    if (inputKnown)
        relay.inputRead(inputReadOf(in, opened, std::move(watch)));
    // Read through the output's own folder descriptor, once this job's own files are gone.
    out->removeTemporary();
    // The record of the output is final once the job's close, its own last change to it, is done.
    out->letGo();
    SOutputWritten written;
    bool const told = writtenWhole && out->written(written);
    nimbral::io::CUniqueFd const folder(out->folder() < 0 ? -1 : ::fcntl(out->folder(), F_DUPFD_CLOEXEC, 0));
    std::string const name = out->name();
    std::string const left = out->leftTemporary();
    // The job lets go of its own files (their locks) before it looks: a temporary file it could not remove is then
    // one it left behind, named as such, not one that a running job holds. The output takes its own close as the
    // job's own change (CJobOutput).
    out.reset();
    if (told)
        relay.outputWritten(written);
    if (!folder)
        return result;
    bool const existed = found.outputExisted;
    found = sideFilesBeside(folder.get(), name);
    found.outputExisted = existed;
    // A copy another job made since this one let go of the output may hold this job's result: only the ones judged
    // older while the output was held are told so beyond what their marks say.
    for (SSideFile& backup : found.backups) {
        if (std::find(older.begin(), older.end(), backup.path) != older.end())
            backup.kind = EBackupKind::Older;
    }
    if (writtenWhole && !left.empty())
        tellOwnCopy(found, left);
    return result;
}

// Backup copies and partial outputs beside the output are the user's to look at: the log tells them, in the words
// the user is told, after every job that ran.
void logSideFiles(char const* tag, SSideFiles const& found)
{
    for (SNoticeSentence const& sentence : sideFilesSentences(found))
        internal::logJobWarning(tag, englishSentence(sentence));
}

// The whole job: the engine's end reaches the caller, with the final result, only after the output is settled.
template <class Target, class Run>
Result2 runJob(char const* tag, SEncryptData const& data, internal::SOutputEnd end, Target* callback,
    IJobOutputCallback* outputCallback, internal::SOutputHooks const* hooks, std::function<bool()> const& stopRequested,
    Run run)
{
    internal::CJobCallbackRelay relay(callback, outputCallback);
    bool stopped = false;
    SSideFiles found;
    found.outputExisted = end.exists && S_ISREG(end.entry.st_mode);
    Result2 const result = runOnFiles(tag, data, std::move(end), relay, stopRequested, run, stopped, found, hooks);
    logSideFiles(tag, found);
    relay.sideFilesFound(found);
    relay.release(result, stopped);
    return result;
}

template <class Object, class Create>
std::shared_ptr<Object> createEngine(char const* tag, Alg const& alg, Create create)
{
    Object* object = nullptr;
    if (alg.lib == ECryptoLib::CryptoPP) {
        Result2 const r = create(&object);
        if (r.isSet()) {
            internal::logJobError(tag,
                "Failed to load cryptographic engine (cpp). Error: " + nimbral::gen::toString(r.primary, r.secondary));
        }
    } else {
        internal::logJobError(tag, "Undefined library type: " + std::to_string(static_cast<int>(alg.lib)));
    }
    return std::shared_ptr<Object>(object);
}

} // namespace

Result2 checkJobFiles(SEncryptData const& data, SSideFiles* found)
{
    internal::SOutputEnd end;
    Result2 result = checkFiles(data, end).result;
    if (!result.isSet())
        result = checkNotBeingWritten(end);
    if (found != nullptr)
        *found = result.isSet() || !end.missing.empty() ? SSideFiles{} : sideFilesBeside(end.folder.get(), end.name);
    return result;
}

std::shared_ptr<nimbral::crypto::ISymmetricEncryptor> getEncryptor(Alg const& alg)
{
    return createEngine<nimbral::crypto::ISymmetricEncryptor>(
        "getEncryptor", alg, [&alg](nimbral::crypto::ISymmetricEncryptor** object) {
            return nimbral::cryptopp::CEncryptorFactory().createEncryptor(ECryptoLib::CryptoPP, alg.alg, object);
        });
}

std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> getDecryptor(Alg const& alg)
{
    return createEngine<nimbral::crypto::ISymmetricDecryptor>(
        "getDecryptor", alg, [&alg](nimbral::crypto::ISymmetricDecryptor** object) {
            return nimbral::cryptopp::CDecryptorFactory().createDecryptor(ECryptoLib::CryptoPP, alg.alg, object);
        });
}

Result2 startEncrypt(SEncryptData const& data, std::shared_ptr<nimbral::crypto::ISymmetricEncryptor> encryptor,
    nimbral::crypto::IEncryptCallback* callback, IJobOutputCallback* outputCallback)
{
    return internal::startEncrypt(data, std::move(encryptor), callback, outputCallback, nullptr);
}

Result2 startDecrypt(SEncryptData const& data, std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> decryptor,
    nimbral::crypto::IDecryptCallback* callback, IJobOutputCallback* outputCallback)
{
    return internal::startDecrypt(data, std::move(decryptor), callback, outputCallback, nullptr);
}

SSideFiles sideFilesOfOutput(std::string const& outputPath)
{
    internal::SOutputEnd end;
    if (outputPath.empty() || internal::walkOutputPath(outputPath, true, end, internal::EWalkFor::Looking).isSet()
        || !end.missing.empty())
        return {};
    return sideFilesBeside(end.folder.get(), end.name);
}

namespace internal {

Result2 startEncrypt(SEncryptData const& data, std::shared_ptr<nimbral::crypto::ISymmetricEncryptor> encryptor,
    nimbral::crypto::IEncryptCallback* callback, IJobOutputCallback* outputCallback, SOutputHooks const* hooks)
{
    char const* const tag = "startEncrypt";
    internal::SOutputEnd end;
    Result2 const refused = checkJob(tag, data, encryptor.get(), end);
    if (refused.isSet())
        return refused;
    return runJob(
        tag, data, std::move(end), callback, outputCallback, hooks, [&encryptor] { return encryptor->isStopped(); },
        [&](nimbral::io::IStreamFile& in, Output& out, internal::CJobCallbackRelay* relay) {
            if (data.passwordMode)
                return encryptor->encryptWithPassword(&in, &out, data.password.c_str(), data.randomHeader, relay, 0);
            return encryptor->encryptWithKey(&in, &out, data.key, data.iv, data.randomHeader, relay, 0);
        });
}

Result2 startDecrypt(SEncryptData const& data, std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> decryptor,
    nimbral::crypto::IDecryptCallback* callback, IJobOutputCallback* outputCallback, SOutputHooks const* hooks)
{
    char const* const tag = "startDecrypt";
    internal::SOutputEnd end;
    Result2 const refused = checkJob(tag, data, decryptor.get(), end);
    if (refused.isSet())
        return refused;
    return runJob(
        tag, data, std::move(end), callback, outputCallback, hooks, [&decryptor] { return decryptor->isStopped(); },
        [&](nimbral::io::IStreamFile& in, Output& out, internal::CJobCallbackRelay* relay) {
            if (data.passwordMode)
                return decryptor->decryptWithPassword(&in, &out, data.password.c_str(), relay, 0);
            return decryptor->decryptWithKey(&in, &out, data.key, data.iv, relay, 0);
        });
}

} // namespace internal

} // namespace thisapp
