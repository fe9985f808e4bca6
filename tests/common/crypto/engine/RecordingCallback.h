/*
 * Implements both the encrypt and the decrypt callback interfaces, and each pair of notifications
 * forwards to one private routine, so a test reads the same counters whichever direction ran.
 * start, report and finish first update the record and append the user value to userData, then run
 * the matching hook if one is set. A hook therefore already sees its own notification counted.
 * finished counts every call, while stopped and result keep only the values of the last finish.
 */
#pragma once

#include "crypto/engine/DecryptCallback.h"
#include "crypto/engine/EncryptCallback.h"

#include <functional>
#include <vector>

// Records every notification of a job in either direction; hooks let a test act from inside a notification.
class RecordingCallback : public nimbral::crypto::IEncryptCallback, public nimbral::crypto::IDecryptCallback
{
public:
    struct Progress
    {
        unsigned long long processed;
        float percent;
    };

    int started = 0;
    int finished = 0;
    bool stopped = false;
    nimbral::gen::Result2 result;
    std::vector<Progress> progress;
    // One entry per notification of any kind, in arrival order, so a test can check that each one
    // carried the job's user value.
    std::vector<long long> userData;

    // Empty hooks are skipped; a hook runs on whatever thread delivers the notification.
    std::function<void()> onStart;
    std::function<void()> onProgress;
    std::function<void()> onFinish;

    void onEncryptStarted(long long user) override { start(user); }
    void onEncryptProgressChanged(unsigned long long processed, float percent, long long user) override
    {
        report(processed, percent, user);
    }
    void onEncryptFinished(bool wasStopped, nimbral::gen::Result2 const& r, long long user) override
    {
        finish(wasStopped, r, user);
    }

    void onDecryptStarted(long long user) override { start(user); }
    void onDecryptProgressChanged(unsigned long long processed, float percent, long long user) override
    {
        report(processed, percent, user);
    }
    void onDecryptFinished(bool wasStopped, nimbral::gen::Result2 const& r, long long user) override
    {
        finish(wasStopped, r, user);
    }

private:
    void start(long long user)
    {
        ++started;
        userData.push_back(user);
        if (onStart)
            onStart();
    }
    void report(unsigned long long processed, float percent, long long user)
    {
        progress.push_back({processed, percent});
        userData.push_back(user);
        if (onProgress)
            onProgress();
    }
    void finish(bool wasStopped, nimbral::gen::Result2 const& r, long long user)
    {
        ++finished;
        stopped = wasStopped;
        result = r;
        userData.push_back(user);
        if (onFinish)
            onFinish();
    }
};
