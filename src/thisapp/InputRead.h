#pragma once

#include "thisapp/FileStamp.h"
#include "thisapp/FileWatch.h"

#include <memory>

namespace thisapp {

// The input as a job read it: its state (FileStamp.h) when the job opened it, what was done to it while the job read
// it (written to, or truncated: the output then holds contents the file may no longer have; or only its attributes
// changed), and a watch on the very file read, made before its first read where one can be had. Copies share the
// watch, so the record can travel with the job's record to whoever deletes the input, which asks the watch
// (CFileWatch::change) and compares the state it finds with opened (changeBetween).
struct SInputRead
{
    SFileState opened;
    EFileChange whileRead = EFileChange::None;
    std::shared_ptr<CFileWatch> watch;
};

} // namespace thisapp
