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

// Which file it is and its state: the stamp, its mode, owner, group and number of names (hard links), and the last
// change of the file's inode (its contents, mode, owner, links or attributes), which no program can set. A program
// that writes the file and puts its modification time back still moves that one; where times count whole seconds, a
// change within the second they show moves neither.
struct SFileState
{
    internal::SFileId id;
    SFileStamp stamp;
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint64_t links = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    static SFileState of(struct stat const& info);
};

inline bool operator==(SFileState const& a, SFileState const& b)
{
    return a.id == b.id && a.stamp == b.stamp && a.mode == b.mode && a.owner == b.owner && a.group == b.group
        && a.links == b.links && a.changedSeconds == b.changedSeconds && a.changedNanoseconds == b.changedNanoseconds;
}

inline bool operator!=(SFileState const& a, SFileState const& b)
{
    return !(a == b);
}

// What was done to a file, in the order of what it tells: nothing; only its mode, owner, group, names or other
// attributes; a program opened it for writing and closed it again, with no write seen (which a write through a
// mapping also shows as, and a program that opens files read-write without writing); or its contents, or the file at
// its name replaced, moved or deleted (also where nothing tells which). The contents the file holds are the ones it
// held only where the answer is None or Attributes.
enum class EFileChange
{
    None,
    Attributes,
    OpenedForWriting,
    Contents,
};

// The more telling of two answers.
inline EFileChange operator|(EFileChange a, EFileChange b)
{
    return a > b ? a : b;
}

// What the difference between two states of one name tells: another file, size or modification time are Contents.
// Anything else (mode, owner, group, names, the change time alone) moves the change time, and so does a write whose
// times were put back: where a watch on the file saw everything in between (watched), the watch tells such a write,
// and the rest is taken for Attributes; without one, nothing rules a write out, and it is taken for Contents.
EFileChange changeBetween(SFileState const& before, SFileState const& after, bool watched);

} // namespace thisapp
