#pragma once

// A test program that links TruncateMoment.cpp can act in the moment just before the program cuts a file (ftruncate),
// as another process acting then would. Every call goes on to the C library.

#include <functional>

namespace qvtest {

// The next ftruncate of fd's file for which act gives true (act sees the descriptor before the cut) is done once act
// has run; act is then dropped. An empty act: none.
void actBeforeTruncate(std::function<bool(int fd)> act);

} // namespace qvtest
