#pragma once

#include "err/Result.h"

namespace nimbral::crypto {

// Progress of a decryption job, reported on the thread that runs the job.
class IDecryptProgressCallback
{
public:
    virtual ~IDecryptProgressCallback() = default;
    virtual void onDecryptProgressChanged(unsigned long long processedBytes, float percent, long long userData) = 0;
};

// Start and end of a decryption job besides its progress; userData is handed back unchanged.
class IDecryptCallback : public IDecryptProgressCallback
{
public:
    virtual void onDecryptStarted(long long userData) = 0;
    virtual void onDecryptFinished(bool stopped, gen::Result2 const& result, long long userData) = 0;
};

} // namespace nimbral::crypto
