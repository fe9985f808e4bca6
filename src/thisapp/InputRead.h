#pragma once

#include "thisapp/FileStamp.h"
#include "thisapp/FileWatch.h"

#include <memory>

namespace thisapp {

// The input as a job read it: its state (FileStamp.h) when the job opened it, what was done to it while the job read
// it (written to, or truncated: the output then holds contents the file may no longer have; or only its attributes
// changed), and a watch on the very file read, made before its first read where one can be had. Copies share the
// watch, so the record can travel with the job's record to whoever deletes the input.
struct SInputRead
{
    SFileState opened;
    EFileChange whileRead = EFileChange::None;
    std::shared_ptr<CFileWatch> watch;

    // What was done to the file since the job opened it, given what stands at the input's name now (its state): the
    // comparison with the state it was opened in, what was done while it was read, and what the watch saw (which
    // catches a write that leaves every time as it was, where times count whole seconds). Without a watch, the
    // comparisons alone decide.
    EFileChange changeSince(SFileState const& now) const
    {
        EFileChange const seen = watch ? watch->change() : EFileChange::None;
        return whileRead | changeBetween(opened, now, watch != nullptr) | seen;
    }
};

} // namespace thisapp
