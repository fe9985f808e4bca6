#pragma once

#include "crypto/AlgIds.h"
#include "err/Result.h"
#include "thisapp/EncryptData.h"
#include "thisapp/JobOutputCallback.h"

#include <cstdint>
#include <string>

namespace qvbench {

struct Timed
{
    nimbral::gen::Result2 result;
    double seconds = 0.0;
};

// One job through the job driver, as the application runs it, timed from the call to its return. output hears the
// driver's own reports, if given.
Timed runJob(thisapp::SEncryptData const& data, thisapp::IJobOutputCallback* output = nullptr);

// The same cipher through Crypto++ alone: the library's own object of that direction, keyed once, fed totalBytes in
// 32768-byte chunks from memory into a second buffer, as the engine's loop does minus the files.
double rawSeconds(nimbral::crypto::ESymAlg alg, bool encrypt, std::uint64_t totalBytes);

// A plain copy of the file from into the file to (created or emptied), in 1 MiB reads and writes on one thread, as
// `dd bs=1M` does: what the files alone cost. A negative figure when a file cannot be opened or copied.
double copySeconds(std::string const& from, std::string const& to);

double megabytesPerSecond(std::uint64_t bytes, double seconds);

// "<text> (error: a/b,c/d)" for a failed result of a job given a password (passwordMode) or a key and IV.
std::string describe(nimbral::gen::Result2 const& result, bool encrypt, bool passwordMode);

} // namespace qvbench
