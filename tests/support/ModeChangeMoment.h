#pragma once

// A test program that links ModeChangeMoment.cpp can act just before the program changes a file's mode, as another
// process acting in that moment would. Every call goes on to the C library.

#include <functional>

namespace qvtest {

// From now on act runs before every chmod, fchmod and fchmodat of the program's (not the ones act makes itself). An
// empty act: none.
void actBeforeModeChange(std::function<void()> act);

} // namespace qvtest
