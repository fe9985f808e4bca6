#pragma once

#include <cstddef>

namespace thisapp::internal {

// Fills count bytes at bytes with random bytes drawn from the system (getrandom) at this call: nothing is kept in
// the process between calls, so forked processes and threads never draw the same. Throws std::system_error where the
// system gives none.
void fillFromSystem(void* bytes, std::size_t count);

} // namespace thisapp::internal
