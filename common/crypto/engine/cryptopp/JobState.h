#pragma once

#include "sync/Locker.h"
#include "sync/SafeData.h"

namespace nimbral::cryptopp::internal {

// The state an encryptor or decryptor shares between the thread that runs its job and the threads that may stop
// it or ask about it. Each value has its own lock, taken for one read or write.
class JobState
{
public:
    JobState() = default;
    JobState(JobState const&) = delete;
    JobState& operator=(JobState const&) = delete;

    bool isBusy() const { return m_busy.get(); }
    bool isStopped() const { return m_stopped.get(); }
    float progress() const { return m_progress.get(); }
    void stop() { m_stopped.set(true); }

    // Admits a job in one locked step: false while another job runs. The stop request is cleared while the busy
    // lock is still held, so a stop that comes after the job was admitted is never lost.
    bool tryBegin();

    // Ends the job; the object then takes the next job. A stop request stays as it was asked until the next job
    // begins, one that came after the job's last look at it included: whoever goes on with the job's output (putting
    // it in place over an existing file, say) still hears it, though the job itself ran to its end.
    void end();

private:
    sync::internal::SafeData<sync::Locker, bool> m_stopped{false};
    sync::internal::SafeData<sync::Locker, bool> m_busy{false};
    sync::internal::SafeData<sync::Locker, float> m_progress{0.0f};
};

} // namespace nimbral::cryptopp::internal
