#pragma once

// A test program that links NameLookMoment.cpp can act right after the program looks at an entry by its name with
// statx (how the removal after an encryption asks, last of all, which file the input's name holds), as another process
// acting in that moment would. Every call goes on to the C library first.

#include <functional>
#include <string>

namespace qvtest {

// From now on act runs (once) right after the next statx of a name that ends with name, once that call has answered.
// An empty act: none.
void actAfterLookAt(std::string const& name, std::function<void()> act);

} // namespace qvtest
