#pragma once

// A test program that links FlockStandIn.cpp can make flock() answer as file systems other than local ones do, when a
// case asks. Every other call goes to the C library.

#include <functional>

namespace qvtest {

enum class EFlockAnswer
{
    // The C library's flock.
    Local,
    // A flock() lock is a record lock of the process over the whole file, as some network file systems (SMB) make it:
    // it meets the record locks of the process's own open file descriptions, and every other program's.
    AsRecordLock,
    // No flock() locks at all: every call fails with EOPNOTSUPP.
    None,
};

// From now on flock answers as answer says.
void answerFlock(EFlockAnswer answer);

// The next time the program lets go of a flock() lock (LOCK_UN), act runs first, as another program acting in that
// moment would; act is then dropped. An empty act: none.
void actAtFlockRelease(std::function<void()> act);

} // namespace qvtest
