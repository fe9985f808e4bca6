#pragma once

#include "thisapp/FileIdentity.h"

#include <cstdint>

struct stat;

namespace thisapp {

// A file's size and last modification, to the nanosecond, as fstat gives them: what a program that writes the file
// through the usual calls changes. The numbers a backup copy's origin mark stores (ContentsMarks.h) are these.
struct SFileStamp
{
    std::uint64_t bytes = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;

    static SFileStamp of(struct stat const& info);
};

inline bool operator==(SFileStamp const& a, SFileStamp const& b)
{
    return a.bytes == b.bytes && a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
}

inline bool operator!=(SFileStamp const& a, SFileStamp const& b)
{
    return !(a == b);
}

// Which file it is and its state: the stamp, and the last change of the file's inode (its contents, mode, owner,
// links or attributes), which no program can set. A program that writes the file and puts its modification time back
// still moves that one; where times count whole seconds, a change within the second they show moves neither.
struct SFileState
{
    internal::SFileId id;
    SFileStamp stamp;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    static SFileState of(struct stat const& info);
};

inline bool operator==(SFileState const& a, SFileState const& b)
{
    return a.id == b.id && a.stamp == b.stamp && a.changedSeconds == b.changedSeconds
        && a.changedNanoseconds == b.changedNanoseconds;
}

inline bool operator!=(SFileState const& a, SFileState const& b)
{
    return !(a == b);
}

} // namespace thisapp
