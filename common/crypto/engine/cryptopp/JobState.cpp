/*
 * Lets one job run at a time. tryBegin claims the busy flag under its guard and resets stop and
 * progress, and end releases the flag.
 */
#include "crypto/engine/cryptopp/JobState.h"

namespace nimbral::cryptopp::internal {

bool JobState::tryBegin()
{
    return m_busy.with([this](bool& busy) {
        if (busy)
            return false;
        busy = true;
        m_stopped.set(false);
        m_progress.set(0.0f);
        return true;
    });
}

void JobState::end()
{
    m_busy.set(false);
}

} // namespace nimbral::cryptopp::internal
