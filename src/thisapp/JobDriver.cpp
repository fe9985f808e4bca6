#include "thisapp/JobDriver.h"

#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/cryptopp/DecryptorFactory.h"
#include "crypto/engine/cryptopp/EncryptorFactory.h"
#include "err/CauseText.h"
#include "io/IStreamFile.h"
#include "thisapp/JobCallbackRelay.h"
#include "thisapp/JobCodes.h"
#include "thisapp/JobLog.h"
#include "thisapp/JobOutput.h"

#include <string>
#include <sys/stat.h>

namespace thisapp {

namespace {

using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;
using nimbral::gen::Result;
using nimbral::gen::Result2;
using Alg = nimbral::crypto::internal::SAlg<ESymAlg>;
namespace engineCodes = nimbral::crypto::codes;
using Output = nimbral::io::internal::IOStream<char>;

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

bool isRegularFile(std::string const& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Everything that refuses a job is tested before a file is opened, so a refused job never empties its output.
template <class Engine>
Result2 checkJob(char const* tag, SEncryptData const& data, Engine const* engine)
{
    if (engine == nullptr)
        return refuse(tag, "Cryptographic engine is not loaded", engineCodes::EngineNotKeyed);
    if (data.inputPath.empty())
        return refuse(tag, "Input file not defined", codes::NoInputPath);
    if (data.outputPath.empty())
        return refuse(tag, "Output file not defined", codes::NoOutputPath);
    if (sameName(data.inputPath, data.outputPath) || sameFile(data.inputPath, data.outputPath))
        return refuse(tag, "Output file name matches the name of the input file", codes::SameFile);
    if (!data.rewriteOutput && isRegularFile(data.outputPath))
        return refuse(tag, "Output file already exists", codes::OutputExists);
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

// Opens the input (a regular file only) and then the output, runs the job over them through the relay and puts the
// output in place when the job succeeded. The files are closed, and a temporary output removed, before the result
// is returned.
template <class Run>
Result2 runOnFiles(char const* tag, SEncryptData const& data, internal::CJobCallbackRelay& relay, Run run)
{
    nimbral::io::IStreamFile in;
    Result r = in.openRegular(data.inputPath.c_str());
    if (r.isSet())
        return logFailure(tag, "Failed to open input file. Error: ", {r, {}});
    internal::CJobOutput out;
    r = out.open(data.outputPath, data.rewriteOutput);
    if (r.isSet())
        return logFailure(tag, "Failed to open output file. Error: ", {r, {}});
    Result2 const result = run(in, out.stream(), &relay);
    if (result.isSet() || !relay.reportedSuccess())
        return result;
    Result2 const saved = out.commit();
    if (saved.isSet())
        return logFailure(tag, "Failed to save output file. Error: ", saved);
    return {};
}

// The whole job: the engine's end reaches the caller, with the final result, only after the output is settled.
template <class Target, class Run>
Result2 runJob(char const* tag, SEncryptData const& data, Target* callback, Run run)
{
    internal::CJobCallbackRelay relay(callback);
    Result2 const result = runOnFiles(tag, data, relay, run);
    relay.release(result);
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
        tag, data, callback, [&](nimbral::io::IStreamFile& in, Output& out, internal::CJobCallbackRelay* relay) {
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
        tag, data, callback, [&](nimbral::io::IStreamFile& in, Output& out, internal::CJobCallbackRelay* relay) {
            if (data.passwordMode)
                return decryptor->decryptWithPassword(&in, &out, data.password.c_str(), relay, 0);
            return decryptor->decryptWithKey(&in, &out, data.key, data.iv, relay, 0);
        });
}

} // namespace thisapp
