#include "thisapp/JobDriver.h"

#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/cryptopp/DecryptorFactory.h"
#include "crypto/engine/cryptopp/EncryptorFactory.h"
#include "io/IStreamFile.h"
#include "io/OStreamFile.h"
#include "thisapp/JobLog.h"

#include <string>
#include <strings.h>
#include <sys/stat.h>

namespace thisapp {

namespace {

using nimbral::crypto::ECryptoLib;
using nimbral::crypto::ESymAlg;
using nimbral::gen::Result;
using nimbral::gen::Result2;
using Alg = nimbral::crypto::internal::SAlg<ESymAlg>;
namespace codes = nimbral::crypto::codes;

constexpr Result kNoInputPath{5, 200};
constexpr Result kNoOutputPath{5, 202};
constexpr Result kSameFile{5, 206};

Result2 refuse(char const* tag, char const* text, Result code)
{
    internal::logJobError(tag, text);
    return {code, {}};
}

// The names as the platform's case-insensitive file system compares them.
bool sameName(std::string const& a, std::string const& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The same file under another name: "./a", a symbolic link or a hard link to it.
bool sameFile(std::string const& a, std::string const& b)
{
    struct stat sa = {};
    struct stat sb = {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Everything that refuses a job is tested before a file is opened, so a refused job never empties its output.
template <class Engine>
Result2 checkJob(char const* tag, SEncryptData const& data, Engine const* engine)
{
    if (engine == nullptr)
        return refuse(tag, "Cryptographic engine is not loaded", codes::EngineNotKeyed);
    if (data.inputPath.empty())
        return refuse(tag, "Input file not defined", kNoInputPath);
    if (data.outputPath.empty())
        return refuse(tag, "Output file not defined", kNoOutputPath);
    if (sameName(data.inputPath, data.outputPath) || sameFile(data.inputPath, data.outputPath))
        return refuse(tag, "Output file name matches the name of the input file", kSameFile);
    if (engine->isBusy())
        return refuse(tag, "Cryptographic engine is busy", codes::Busy);
    if (!data.passwordMode && data.key.size() != engine->keySize())
        return refuse(tag, "Key length does not match the algorithm", codes::WrongKeyLength);
    if (!data.passwordMode && data.iv.size() != engine->ivSize())
        return refuse(tag, "IV length does not match the algorithm", codes::WrongIvLength);
    return {};
}

// Opens the input, then the output (created or emptied), and runs the job over them; both files are closed when
// the job returns, the output first.
template <class Run>
Result2 withFiles(char const* tag, SEncryptData const& data, Run run)
{
    nimbral::io::IStreamFile in;
    Result r = in.open(data.inputPath.c_str());
    if (r.isSet()) {
        internal::logJobError(tag, "Failed to open input file. Error: " + nimbral::gen::toString(r, Result{}));
        return {r, {}};
    }
    nimbral::io::OStreamFile out;
    r = out.open(data.outputPath.c_str(), true);
    if (r.isSet()) {
        internal::logJobError(tag, "Failed to open output file. Error: " + nimbral::gen::toString(r, Result{}));
        return {r, {}};
    }
    return run(in, out);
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
    return withFiles(tag, data, [&](nimbral::io::IStreamFile& in, nimbral::io::OStreamFile& out) {
        if (data.passwordMode)
            return encryptor->encryptWithPassword(&in, &out, data.password.c_str(), data.randomHeader, callback, 0);
        return encryptor->encryptWithKey(&in, &out, data.key, data.iv, data.randomHeader, callback, 0);
    });
}

Result2 startDecrypt(SEncryptData const& data, std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> decryptor,
    nimbral::crypto::IDecryptCallback* callback)
{
    char const* const tag = "startDecrypt";
    Result2 const refused = checkJob(tag, data, decryptor.get());
    if (refused.isSet())
        return refused;
    return withFiles(tag, data, [&](nimbral::io::IStreamFile& in, nimbral::io::OStreamFile& out) {
        if (data.passwordMode)
            return decryptor->decryptWithPassword(&in, &out, data.password.c_str(), callback, 0);
        return decryptor->decryptWithKey(&in, &out, data.key, data.iv, callback, 0);
    });
}

} // namespace thisapp
