#pragma once

#include "crypto/Alg.h"
#include "crypto/engine/DecryptCallback.h"
#include "crypto/engine/EncryptCallback.h"
#include "crypto/engine/SymmetricDecryptor.h"
#include "crypto/engine/SymmetricEncryptor.h"
#include "err/Result.h"
#include "thisapp/EncryptData.h"

#include <memory>

// The four functions between the window and the cipher engine. They keep no state and run on the caller's
// thread; every refusal is logged at the Error level under the function's name.
namespace thisapp {

// The encryptor (decryptor) of an algorithm, or an empty pointer when its library is not served or the factory
// fails.
std::shared_ptr<nimbral::crypto::ISymmetricEncryptor> getEncryptor(
    nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg> const& alg);
std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> getDecryptor(
    nimbral::crypto::internal::SAlg<nimbral::crypto::ESymAlg> const& alg);

// Runs one job from the input file to the output file. The output is written beside its path and renamed into
// place only when the job succeeds, so a failed or stopped job leaves the path as it was (an output that is a device
// or FIFO is written directly). The callback hears the job's end only once the output is settled, with the same
// result as returned. Refused before any file is opened: {5,4006} no engine, {5,200} no input path, {5,202} no
// output path, {5,206} the output is the input (by exact name, or by device and inode after links), {5,208} the
// output exists and rewriteOutput is off, {5,8} the engine is busy, {5,4040} / {5,4041} a key or IV of the wrong
// length. Then {5,207} for an input that is not a regular file, the open results ({3, errno}), the job's own
// result, or {5,208} / {5,209} / {5,210} when the finished output cannot be put in place.
nimbral::gen::Result2 startEncrypt(SEncryptData const& data,
    std::shared_ptr<nimbral::crypto::ISymmetricEncryptor> encryptor, nimbral::crypto::IEncryptCallback* callback);
nimbral::gen::Result2 startDecrypt(SEncryptData const& data,
    std::shared_ptr<nimbral::crypto::ISymmetricDecryptor> decryptor, nimbral::crypto::IDecryptCallback* callback);

} // namespace thisapp
