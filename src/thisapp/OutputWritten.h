#pragma once

#include "thisapp/FileStamp.h"

#include <string>

namespace thisapp {

// The output as a job left it once it was in place: which file, its state (FileStamp.h), and the contents mark the job
// left on it (ContentsMarks.h; empty where it carries none). Anything done to it since (removed, replaced, written
// in place, marked by another job) shows in one of them, the change time catching what the others miss.
struct SOutputWritten
{
    SFileState state;
    std::string contentsMark;
};

inline bool operator==(SOutputWritten const& a, SOutputWritten const& b)
{
    return a.state == b.state && a.contentsMark == b.contentsMark;
}

inline bool operator!=(SOutputWritten const& a, SOutputWritten const& b)
{
    return !(a == b);
}

} // namespace thisapp

namespace thisapp::internal {

// What stands at name in folder (the entry itself, a link not followed), where it is a regular file: its state, asked
// of the file system afresh, and its contents mark. False for anything else, or where it cannot be examined. The job
// records its output so, and the removal of its input looks again the same way.
bool regularFileAt(int folder, std::string const& name, SOutputWritten& found);

} // namespace thisapp::internal
