#pragma once

#include "sync/Signalable.h"

#include <condition_variable>
#include <mutex>

namespace nimbral::sync {

// A settable event. It stays set until reset, so every later wait passes through.
// Timed waits poll the flag in 100 ms steps; a set during a step is seen at the end of it.
class Signal : public ISignalable
{
public:
    bool isValid() override { return true; }
    gen::Result set() override;
    gen::Result reset() override;
    bool wait() override;
    bool waitFor(unsigned long ms) override;

private:
    bool isSet();

    bool m_flag = false;
    std::mutex m_mutex;
    std::condition_variable m_cond;
};

} // namespace nimbral::sync
