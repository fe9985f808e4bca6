#pragma once

#include "err/Result.h"

namespace nimbral::sync {

// An event flag that threads wait on.
class ISignalable
{
public:
    virtual ~ISignalable() = default;
    virtual bool isValid() = 0;
    virtual gen::Result set() = 0;
    virtual gen::Result reset() = 0;
    virtual bool wait() = 0;
    virtual bool waitFor(unsigned long ms) = 0;
};

} // namespace nimbral::sync
