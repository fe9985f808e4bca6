#pragma once

// A test program that links RefusedRandom.cpp takes getrandom from it in place of the C library's: while a case asks,
// the system gives no random bytes, as a kernel without the call or a sandbox that refuses it would.

namespace qvtest {

// Every getrandom call fails with err from now on (0: none does).
void refuseRandom(int err);

// Only the draw-th getrandom call from now on (1: the next one) fails with err; those before and after it are
// answered, with bytes below 0x80 (each side-file name then takes one draw, where it draws again for a byte it cannot
// use evenly), so that a case can count the draws. A draw whose failure is not heeded is seen so: the next draw,
// which would fail too under refuseRandom, succeeds.
void refuseOneDraw(int err, int draw);

} // namespace qvtest
