#pragma once

#include <string>

namespace nimbral::err {

// The system's description of an errno value, in the process's own locale; empty when the lookup fails.
std::string systemErrorText(int errnum);

namespace internal {

// strerror_r comes in two shapes: GNU returns the text (which may live outside the buffer),
// POSIX fills the buffer and returns 0 on success. These adapters turn either into the text.
std::string strerrorText(char const* gnuResult, char const* buffer);
std::string strerrorText(int posixResult, char const* buffer);

} // namespace internal
} // namespace nimbral::err
