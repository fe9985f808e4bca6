#pragma once

#include "err/Result.h"

namespace nimbral::crypto {

// Progress of an encryption job, reported on the thread that runs the job.
class IEncryptProgressCallback
{
public:
    virtual ~IEncryptProgressCallback() = default;
    virtual void onEncryptProgressChanged(unsigned long long processedBytes, float percent, long long userData) = 0;
};

// Start and end of an encryption job besides its progress; userData is handed back unchanged.
class IEncryptCallback : public IEncryptProgressCallback
{
public:
    virtual void onEncryptStarted(long long userData) = 0;
    virtual void onEncryptFinished(bool stopped, gen::Result2 const& result, long long userData) = 0;
};

} // namespace nimbral::crypto
