#pragma once

#include "thisapp/FileIdentity.h"

#include <cstdint>
#include <sys/stat.h>

namespace thisapp {

// What a job saw of its input file through the descriptor it read it by: which file it was, its size and its
// modification time. An entry that still shows all three is the file the job read, with the contents it read; an
// editor that saves a new version under the same name, or a program that appends to the file, changes one of them.
struct SInputState
{
    internal::SFileId id;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    static SInputState fromStat(struct stat const& info)
    {
        return {internal::SFileId::fromStat(info), static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec), static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
    }
};

inline bool operator==(SInputState const& a, SInputState const& b)
{
    return a.id == b.id && a.size == b.size && a.modifiedSeconds == b.modifiedSeconds
        && a.modifiedNanoseconds == b.modifiedNanoseconds;
}

inline bool operator!=(SInputState const& a, SInputState const& b)
{
    return !(a == b);
}

// The input as a job read it: its state when the job opened it, and whether it had another one once the job had read
// it (written to, or truncated, while it was read: the output then holds contents the file may no longer have).
struct SInputRead
{
    SInputState opened;
    bool changedWhileRead = false;

    // Whether what stands at the input's name now (its state) is the file the job read, as it read it.
    bool isUnchanged(SInputState const& now) const { return !changedWhileRead && now == opened; }
};

} // namespace thisapp
