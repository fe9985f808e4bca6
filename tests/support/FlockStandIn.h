#pragma once

// A test program that links FlockStandIn.cpp can make flock() answer as file systems other than local ones do, and
// let other programs act right after its flock() calls, when a case asks. Every other call goes to the C library.

#include <cstddef>
#include <functional>
#include <vector>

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

// A flock() call of the program's, as a scripted act waits for it.
enum class EFlockCall
{
    // LOCK_SH or LOCK_EX: asks for a lock.
    Take,
    // LOCK_UN: lets go of one.
    Release,
};

// What another program does right after one of the program's flock() calls.
struct SFlockAct
{
    EFlockCall after;
    std::function<void()> act;
};

// From now on, acts run in their order, as other programs acting in those moments would: each once, right after the
// first call of its kind that comes after the act before it ran, the call's answer kept. Only this process's calls
// count, not those of a child forked meanwhile. What an earlier script left is dropped; an empty script: none.
void scriptFlockActs(std::vector<SFlockAct> acts);

// How many acts of the script have not run yet.
std::size_t flockActsLeft();

} // namespace qvtest
