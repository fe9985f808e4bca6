#pragma once

// A test program that links RefusedRandom.cpp takes getrandom from it in place of the C library's: while a case asks,
// the system gives no random bytes, as a kernel without the call or a sandbox that refuses it would.

namespace qvtest {

// Every getrandom call fails with err from now on (0: none does).
void refuseRandom(int err);

} // namespace qvtest
