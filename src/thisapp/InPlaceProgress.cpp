/*
 * Turns the running count of bytes moved into a percent of the total set beforehand, and calls the
 * callback only when the whole percent changes.
 */
#include "thisapp/InPlaceProgress.h"

#include <utility>

namespace thisapp::internal {

CInPlaceProgress::CInPlaceProgress(std::function<void(float percent)> progress)
    : m_progress(std::move(progress))
{ }

void CInPlaceProgress::setTotal(off_t total)
{
    m_total = total;
}

void CInPlaceProgress::advance(off_t bytes)
{
    m_done += bytes;
    // With no total (zero or less) the write counts as complete; otherwise 50 of 200 bytes gives
    // 25.
    float const percent = m_total > 0 ? 100.0f * static_cast<float>(m_done) / static_cast<float>(m_total) : 100.0f;
    // m_shownPercent starts at -1, so the first advance is always heard, even at 0 percent.
    if (!m_progress || static_cast<int>(percent) == m_shownPercent)
        return;
    m_shownPercent = static_cast<int>(percent);
    m_progress(percent);
}

} // namespace thisapp::internal
