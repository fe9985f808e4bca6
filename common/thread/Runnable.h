#pragma once

#include "err/Result.h"

namespace nimbral::thread {

// The work a Thread runs. One object may serve several threads and tell them apart by id.
// Failures are returned, not thrown.
class IRunnable
{
public:
    virtual ~IRunnable() = default;
    virtual gen::Result run(unsigned long threadId, long long param) = 0;
};

} // namespace nimbral::thread
