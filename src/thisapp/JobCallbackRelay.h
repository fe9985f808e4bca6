#pragma once

#include "crypto/engine/DecryptCallback.h"
#include "crypto/engine/EncryptCallback.h"
#include "err/Result.h"
#include "thisapp/JobOutputCallback.h"

namespace thisapp::internal {

// Stands between the engine and the caller's callback: passes the start and progress reports on at once and holds
// the finished report back, so the caller hears of the end only once the driver has put the output in place. Works
// without a caller's callback too, so the driver always learns how the job ended. The driver's own reports go to the
// caller's output callback, if there is one.
class CJobCallbackRelay : public nimbral::crypto::IEncryptCallback, public nimbral::crypto::IDecryptCallback
{
public:
    CJobCallbackRelay(nimbral::crypto::IEncryptCallback* target, IJobOutputCallback* output);
    CJobCallbackRelay(nimbral::crypto::IDecryptCallback* target, IJobOutputCallback* output);

    void onEncryptStarted(long long userData) override;
    void onEncryptProgressChanged(unsigned long long processedBytes, float percent, long long userData) override;
    void onEncryptFinished(bool stopped, nimbral::gen::Result2 const& result, long long userData) override;
    void onDecryptStarted(long long userData) override;
    void onDecryptProgressChanged(unsigned long long processedBytes, float percent, long long userData) override;
    void onDecryptFinished(bool stopped, nimbral::gen::Result2 const& result, long long userData) override;

    // The engine reported an end that was neither stopped nor failed.
    bool reportedSuccess() const;

    // Tells the caller how far putting the output in place is, 0 to 100.
    void outputSaving(float percent);
    // Tells the caller whose lock a write in place waits for.
    void outputWaiting(ELockHolder holder);
    // Tells the caller what earlier jobs left beside the output, where there is something.
    void sideFilesFound(SSideFiles const& found);
    // Tells the caller how the output was put in place, where there is something to tell.
    void outputNotice(EOutputNotice notice);
    // Tells the caller which input file the job read, and whether it changed while it was read.
    void inputRead(SInputRead const& read);
    // Tells the caller which output file the job left in place, and as what.
    void outputWritten(SOutputWritten const& written);

    // Passes the held finished report on, if the engine made one, with failure in place of its result when failure
    // is set, or as stopped with an empty result when stopped is (the job was stopped while its output was put in
    // place, or before the engine began, while the input's open waited): a stopped job is reported even where the
    // engine made no report. A callback that throws changes nothing: the job's result is decided.
    void release(nimbral::gen::Result2 const& failure, bool stopped = false);

private:
    // Hands one notice to the output callback, if any. It is heard while the output is being written or settled: a
    // throw from the caller's side must not cut that short, nor change what was written.
    template <typename Notice>
    void tellOutput(Notice notice)
    {
        if (m_output == nullptr)
            return;
        try {
            notice(*m_output);
        } catch (...) { }
    }

    void hold(bool stopped, nimbral::gen::Result2 const& result, long long userData);

    nimbral::crypto::IEncryptCallback* m_encryptTarget = nullptr;
    nimbral::crypto::IDecryptCallback* m_decryptTarget = nullptr;
    IJobOutputCallback* m_output = nullptr;
    bool m_finished = false;
    bool m_stopped = false;
    nimbral::gen::Result2 m_result;
    long long m_userData = 0;
};

} // namespace thisapp::internal
