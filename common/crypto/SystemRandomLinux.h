#pragma once

#include <cstddef>

namespace nimbral::crypto {

// The one source of randomness of the program: count bytes at bytes, drawn from the system (getrandom) at this call.
// Nothing is kept in the process between calls, so forked processes and threads never draw the same. 0, or the
// errno where the system gives none (the bytes are then unspecified and must not be used).
int fillFromSystem(void* bytes, std::size_t count) noexcept;

} // namespace nimbral::crypto
