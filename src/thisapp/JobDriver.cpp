#include "thisapp/JobDriver.h"

#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/cryptopp/DecryptorFactory.h"
#include "crypto/engine/cryptopp/EncryptorFactory.h"
#include "err/CauseText.h"
#include "io/IStreamFile.h"
#include "thisapp/InodeFlagsLinux.h"
#include "thisapp/JobCallbackRelay.h"
#include "thisapp/JobCodes.h"
#include "thisapp/JobLog.h"
#include "thisapp/JobOutput.h"
#include "thisapp/LeftBackups.h"
#include "thisapp/OutputPath.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace thisapp {

namespace {

using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;
using nimbral::gen::Result;
using nimbral::gen::Result2;
using Alg = nimbral::crypto::internal::SAlg<ESymAlg>;
namespace engineCodes = nimbral::crypto::codes;
using Output = nimbral::io::internal::IOStream<char>;
using internal::errnoResult;
using internal::folderOf;

Result2 refuse(char const* tag, char const* text, Result code)
{
    internal::logJobError(tag, text);
    return {code, {}};
}

// Names are compared exactly: on a case-sensitive file system "A.TXT" and "a.txt" are two files, and where the file
// system folds case, device and inode below catch the one file behind both names.
bool sameName(std::string const& a, std::string const& b)
{
    return a == b;
}

// The same file under another name: "./a", a symbolic link or a hard link to it.
bool sameFile(std::string const& a, std::string const& b)
{
    struct stat sa = {};
    struct stat sb = {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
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

SRefusal causeRefusal(Result code, char const* text)
{
    return {{code, {}}, text + nimbral::err::withCause(nimbral::gen::toString(code, {}), {code})};
}

// Opening it is the one sure test that the input can be read: permissions, ACLs and read-only mounts all count, and a
// FIFO or device shows itself without blocking.
SRefusal checkInput(std::string const& path)
{
    nimbral::io::IStreamFile in;
    Result const opened = in.openRegular(path.c_str());
    if (opened.isSet())
        return causeRefusal(opened, "Failed to open input file. Error: ");
    return {};
}

// What the job would write to, an existing file at the end of the links: only where a shell redirect could write
// it, and neither append-only nor immutable (the system would refuse its replacement only after the whole job).
SRefusal checkExistingEnd(std::string const& end, struct stat const& info)
{
    char const* const text = "Output file may not be written. Error: ";
    if (S_ISDIR(info.st_mode))
        return causeRefusal(errnoResult(EISDIR), text);
    if (::faccessat(AT_FDCWD, end.c_str(), W_OK, AT_EACCESS) != 0)
        return causeRefusal(errnoResult(errno), text);
    if (internal::refusesRewrite(end))
        return causeRefusal(errnoResult(EPERM), text);
    // A regular file is replaced through a new file in its folder, so that folder must take one, even where the
    // file itself could be written.
    if (S_ISREG(info.st_mode) && ::faccessat(AT_FDCWD, folderOf(end).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return causeRefusal(errnoResult(errno), text);
    return {};
}

// Something at the output path is replaced only by choice. Then, and for a new output, the links at the path are
// followed as the job follows them, and what they end at is judged: an existing file as above, a missing one (a new
// output, or the end of a dangling link) by the nearest folder of it that exists.
SRefusal checkOutput(SEncryptData const& data)
{
    std::string const& path = data.outputPath;
    if (sameName(data.inputPath, path) || sameFile(data.inputPath, path))
        return refusal(codes::SameFile, "Output file name matches the name of the input file");
    struct stat info = {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (!data.rewriteOutput)
            return refusal(codes::OutputExists, "Output file already exists");
    } else if (errno != ENOENT) {
        return causeRefusal(errnoResult(errno), "Output file may not be written. Error: ");
    }
    std::string end;
    Result const followed = internal::followOutputLinks(path, end);
    if (followed.isSet())
        return causeRefusal(followed, "Output file may not be written. Error: ");
    if (::lstat(end.c_str(), &info) == 0)
        return checkExistingEnd(end, info);
    Result const creatable = errno == ENOENT ? internal::checkNewFile(end) : errnoResult(errno);
    if (creatable.isSet())
        return causeRefusal(creatable, "Output file cannot be created. Error: ");
    return {};
}

SRefusal checkFiles(SEncryptData const& data)
{
    if (data.inputPath.empty())
        return refusal(codes::NoInputPath, "Input file not defined");
    if (data.outputPath.empty())
        return refusal(codes::NoOutputPath, "Output file not defined");
    SRefusal input = checkInput(data.inputPath);
    if (input.result.isSet())
        return input;
    return checkOutput(data);
}

// Everything that refuses a job is tested before the output is opened, so a refused job never touches its output.
template <class Engine>
Result2 checkJob(char const* tag, SEncryptData const& data, Engine const* engine)
{
    if (engine == nullptr)
        return refuse(tag, "Cryptographic engine is not loaded", engineCodes::EngineNotKeyed);
    SRefusal const files = checkFiles(data);
    if (files.result.isSet()) {
        internal::logJobError(tag, files.logText);
        return files.result;
    }
    if (engine->isBusy())
        return refuse(tag, "Cryptographic engine is busy", engineCodes::Busy);
    if (!data.passwordMode && data.key.size() != engine->keySize())
        return refuse(tag, "Key length does not match the algorithm", engineCodes::WrongKeyLength);
    if (!data.passwordMode && data.iv.size() != engine->ivSize())
        return refuse(tag, "IV length does not match the algorithm", engineCodes::WrongIvLength);
    return {};
}

Result2 logFailure(char const* tag, char const* text, Result2 const& failure)
{
    std::string const codes = nimbral::gen::toString(failure.primary, failure.secondary);
    internal::logJobError(tag, text + nimbral::err::withCause(codes, {failure.primary, failure.secondary}));
    return failure;
}

// The folders of the file the output's links end at, made only now that the job starts, so a refused or cancelled
// job leaves none. Links that cannot be followed are left to the output's open, which reports them.
Result makeOutputFolders(std::string const& outputPath, internal::CMadeFolders& folders)
{
    std::string end;
    if (internal::followOutputLinks(outputPath, end).isSet())
        return {};
    return folders.makeFor(end);
}

// Opens the input (a regular file only), makes the output's missing folders, opens the output, runs the job over
// them through the relay and puts the output in place when the job succeeded, stopping that when stopRequested
// says so (stopped is then set). The files are closed, and a temporary output and the folders made for an output
// that was not kept are removed, before the result is returned.
template <class Run>
Result2 runOnFiles(char const* tag, SEncryptData const& data, internal::CJobCallbackRelay& relay,
    std::function<bool()> const& stopRequested, Run run, bool& stopped)
{
    nimbral::io::IStreamFile in;
    Result r = in.openRegular(data.inputPath.c_str());
    if (r.isSet())
        return logFailure(tag, "Failed to open input file. Error: ", {r, {}});
    // Declared before the output, so a temporary file is gone before its folder is removed.
    internal::CMadeFolders folders;
    r = makeOutputFolders(data.outputPath, folders);
    if (r.isSet())
        return logFailure(tag, "Failed to create the output folder. Error: ", {r, {}});
    internal::CJobOutput out;
    r = out.open(data.outputPath, data.rewriteOutput);
    if (r.isSet())
        return logFailure(tag, "Failed to open output file. Error: ", {r, {}});
    Result2 const result = run(in, out.stream(), &relay);
    if (result.isSet() || !relay.reportedSuccess())
        return result;
    Result2 const saved = out.commit({stopRequested, [&relay](float percent) { relay.outputSaving(percent); }});
    if (saved.primary == codes::Stopped) {
        stopped = true;
        return {};
    }
    if (saved.isSet())
        return logFailure(tag, "Failed to save output file. Error: ", saved);
    folders.keep();
    return {};
}

// Backup copies beside the output are the user's to look at: the log names each, after every job that ran.
void logBackupsBeside(char const* tag, std::string const& outputPath)
{
    for (std::string const& backup : backupsBeside(outputPath))
        internal::logJobWarning(tag, "A backup copy of the output file's old contents is beside it: " + backup);
}

// The whole job: the engine's end reaches the caller, with the final result, only after the output is settled.
template <class Target, class Run>
Result2 runJob(
    char const* tag, SEncryptData const& data, Target* callback, std::function<bool()> const& stopRequested, Run run)
{
    internal::CJobCallbackRelay relay(callback);
    bool stopped = false;
    Result2 const result = runOnFiles(tag, data, relay, stopRequested, run, stopped);
    logBackupsBeside(tag, data.outputPath);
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

Result2 checkJobFiles(SEncryptData const& data)
{
    return checkFiles(data).result;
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
    nimbral::crypto::IEncryptCallback* callback)
{
    char const* const tag = "startEncrypt";
    Result2 const refused = checkJob(tag, data, encryptor.get());
    if (refused.isSet())
        return refused;
    return runJob(
        tag, data, callback, [&encryptor] { return encryptor->isStopped(); },
        [&](nimbral::io::IStreamFile& in, Output& out, internal::CJobCallbackRelay* relay) {
            if (data.passwordMode)
                return encryptor->encryptWithPassword(&in, &out, data.password.c_str(), data.randomHeader, relay, 0);
            return encryptor->encryptWithKey(&in, &out, data.key, data.iv, data.randomHeader, relay, 0);
        });
}

Result2 startDecrypt(SEncryptData const& data, std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> decryptor,
    nimbral::crypto::IDecryptCallback* callback)
{
    char const* const tag = "startDecrypt";
    Result2 const refused = checkJob(tag, data, decryptor.get());
    if (refused.isSet())
        return refused;
    return runJob(
        tag, data, callback, [&decryptor] { return decryptor->isStopped(); },
        [&](nimbral::io::IStreamFile& in, Output& out, internal::CJobCallbackRelay* relay) {
            if (data.passwordMode)
                return decryptor->decryptWithPassword(&in, &out, data.password.c_str(), relay, 0);
            return decryptor->decryptWithKey(&in, &out, data.key, data.iv, relay, 0);
        });
}

} // namespace thisapp
