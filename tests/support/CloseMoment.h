#pragma once

// A test program that links CloseMoment.cpp can act just before the program closes a descriptor, as another process
// acting in that moment would. Every call goes on to the C library.

#include <functional>

namespace qvtest {

// From now on act runs before every close of the program's (not the ones act makes itself), with the descriptor about
// to be closed. An empty act: none.
void actBeforeClose(std::function<void(int fd)> act);

} // namespace qvtest
