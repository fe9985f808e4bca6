#pragma once

// A test program that links MkdirMoment.cpp can act in the moment just after the program makes a folder (mkdirat),
// before it opens it, as another process acting then would. Every call goes on to the C library.

#include <functional>

namespace qvtest {

// From now on act runs after every mkdirat of the program's that made a folder. An empty act: none.
void actAfterMkdir(std::function<void()> act);

} // namespace qvtest
