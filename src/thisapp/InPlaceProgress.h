#pragma once

#include <functional>
#include <sys/types.h>

namespace thisapp::internal {

// How far a write in place has come, told in whole percents of all the bytes it moves (the old contents copied into
// the backup copy, the new ones into the file, then the file read back to be compared with the job's own copy), so
// that a large file does not flood the window.
class CInPlaceProgress
{
public:
    // progress hears the percent, 0 to 100, each time it changes; it may be empty.
    explicit CInPlaceProgress(std::function<void(float percent)> progress);

    // total: how many bytes the write moves in all.
    void setTotal(off_t total);
    // bytes more are moved.
    void advance(off_t bytes);

private:
    std::function<void(float percent)> const m_progress;
    off_t m_done = 0;
    off_t m_total = 0;
    int m_shownPercent = -1;
};

} // namespace thisapp::internal
