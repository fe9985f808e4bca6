/*
 * Forwards the engine's start and progress reports to the caller's target at once, but records the
 * finished report in hold instead of passing it on. The driver's own notices go to the output
 * callback through tellOutput, which swallows any throw. The driver asks reportedSuccess whether
 * to commit the output, then calls release last to send the one held finished report, adjusted for
 * a later failure or stop.
 */
#include "thisapp/JobCallbackRelay.h"

namespace thisapp::internal {

// Only one target is ever set; the other stays null, so the reports of the other direction are
// dropped.
CJobCallbackRelay::CJobCallbackRelay(nimbral::crypto::IEncryptCallback* target, IJobOutputCallback* output)
    : m_encryptTarget(target)
    , m_output(output)
{ }

CJobCallbackRelay::CJobCallbackRelay(nimbral::crypto::IDecryptCallback* target, IJobOutputCallback* output)
    : m_decryptTarget(target)
    , m_output(output)
{ }

void CJobCallbackRelay::onEncryptStarted(long long userData)
{
    if (m_encryptTarget != nullptr)
        m_encryptTarget->onEncryptStarted(userData);
}

void CJobCallbackRelay::onEncryptProgressChanged(unsigned long long processedBytes, float percent, long long userData)
{
    if (m_encryptTarget != nullptr)
        m_encryptTarget->onEncryptProgressChanged(processedBytes, percent, userData);
}

void CJobCallbackRelay::onEncryptFinished(bool stopped, nimbral::gen::Result2 const& result, long long userData)
{
    hold(stopped, result, userData);
}

void CJobCallbackRelay::onDecryptStarted(long long userData)
{
    if (m_decryptTarget != nullptr)
        m_decryptTarget->onDecryptStarted(userData);
}

void CJobCallbackRelay::onDecryptProgressChanged(unsigned long long processedBytes, float percent, long long userData)
{
    if (m_decryptTarget != nullptr)
        m_decryptTarget->onDecryptProgressChanged(processedBytes, percent, userData);
}

void CJobCallbackRelay::onDecryptFinished(bool stopped, nimbral::gen::Result2 const& result, long long userData)
{
    hold(stopped, result, userData);
}

bool CJobCallbackRelay::reportedSuccess() const
{
    // False until a finished report arrives, so an engine that ended without reporting never
    // counts as success.
    return m_finished && !m_stopped && !m_result.isSet();
}

void CJobCallbackRelay::hold(bool stopped, nimbral::gen::Result2 const& result, long long userData)
{
    m_finished = true;
    m_stopped = stopped;
    m_result = result;
    m_userData = userData;
}

void CJobCallbackRelay::outputSaving(float percent)
{
    tellOutput([&](IJobOutputCallback& output) { output.onOutputSaving(percent); });
}

void CJobCallbackRelay::outputWaiting(ELockHolder holder)
{
    tellOutput([&](IJobOutputCallback& output) { output.onOutputWaiting(holder); });
}

void CJobCallbackRelay::sideFilesFound(SSideFiles const& found)
{
    // An empty set of side files sends no notice at all.
    if (!found.empty())
        tellOutput([&](IJobOutputCallback& output) { output.onSideFilesFound(found); });
}

void CJobCallbackRelay::outputNotice(EOutputNotice notice)
{
    tellOutput([&](IJobOutputCallback& output) { output.onOutputNotice(notice); });
}

void CJobCallbackRelay::inputRead(SInputRead const& read)
{
    tellOutput([&](IJobOutputCallback& output) { output.onInputRead(read); });
}

void CJobCallbackRelay::outputWritten(SOutputWritten const& written)
{
    tellOutput([&](IJobOutputCallback& output) { output.onOutputWritten(written); });
}

void CJobCallbackRelay::release(nimbral::gen::Result2 const& failure, bool stopped)
{
    // Neither a held report nor a stop: the caller is told nothing.
    if (!m_finished && !stopped)
        return;
    // A stop the engine reported is kept only while no later failure replaces it: engine stopped
    // with failure unset gives stopped true; with failure set it gives false and the failure.
    bool const reportStopped = stopped || (m_stopped && !failure.isSet());
    // A stop wins over everything, then the driver's failure, then the engine's own result.
    nimbral::gen::Result2 const result = stopped ? nimbral::gen::Result2{} : failure.isSet() ? failure : m_result;
    try {
        if (m_encryptTarget != nullptr)
            m_encryptTarget->onEncryptFinished(reportStopped, result, m_userData);
        if (m_decryptTarget != nullptr)
            m_decryptTarget->onDecryptFinished(reportStopped, result, m_userData);
    } catch (...) {
        // The output is already settled and the result decided; the caller's own failure cannot change either.
    }
}

} // namespace thisapp::internal
