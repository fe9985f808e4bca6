#pragma once

#include "thisapp/FileStamp.h"
#include "thisapp/FileWatch.h"

#include <memory>

namespace thisapp {

// The input as a job read it: its state (FileStamp.h) when the job opened it, whether it had another one once the job
// had read it (written to, or truncated, while it was read: the output then holds contents the file may no longer
// have), and a watch on the very file read, made before its first read where one can be had. Copies share the watch,
// so the record can travel with the job's record to whoever deletes the input.
struct SInputRead
{
    SFileState opened;
    bool changedWhileRead = false;
    std::shared_ptr<CFileWatch> watch;

    // Whether what stands at the input's name now (its state) is the file the job read, as it read it: the same file,
    // size, modification and change times, and no change the watch saw (which catches a write that leaves every time
    // as it was, where times count whole seconds). Without a watch, the comparison alone decides.
    bool isUnchanged(SFileState const& now) const
    {
        return !changedWhileRead && now == opened && !(watch && watch->sawChange());
    }
};

} // namespace thisapp
