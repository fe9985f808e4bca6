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
    // Between the engine's end and the finished report: the job driver puts the output in place (waits for another
    // job's lock, copies the old contents aside, writes the new ones over them) and tells how far it is, 0 to 100.
    // The engine itself never calls it; a callback that shows no such step need not hear it.
    virtual void onDecryptOutputSaving(float /*percent*/, long long /*userData*/) { }
};

} // namespace nimbral::crypto
