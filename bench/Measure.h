#pragma once

#include "crypto/AlgIds.h"
#include "err/Result.h"
#include "thisapp/EncryptData.h"

#include <cstdint>
#include <string>

namespace qvbench {

struct Timed
{
    nimbral::gen::Result2 result;
    double seconds = 0.0;
};

// One job through the job driver, as the application runs it, timed from the call to its return.
Timed runJob(thisapp::SEncryptData const& data);

// The same cipher through Crypto++ alone: the library's own object of that direction, keyed once, fed totalBytes in
// 32768-byte chunks from memory into a second buffer, as the engine's loop does minus the files.
double rawSeconds(nimbral::crypto::ESymAlg alg, bool encrypt, std::uint64_t totalBytes);

double megabytesPerSecond(std::uint64_t bytes, double seconds);

// "<text> (error: a/b,c/d)" for a failed result.
std::string describe(nimbral::gen::Result2 const& result, bool encrypt);

} // namespace qvbench
