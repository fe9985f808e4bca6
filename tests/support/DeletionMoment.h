#pragma once

// A test program that links DeletionMoment.cpp can act just before the program removes an entry with unlinkat (how
// the input is deleted after an encryption), as another process acting in that moment would. Every call goes on to
// the C library.

#include <functional>
#include <string>

namespace qvtest {

// From now on act runs (once) before the next unlinkat of a name that ends with name. An empty act: none.
void actBeforeUnlinkOf(std::string const& name, std::function<void()> act);

} // namespace qvtest
