#pragma once

#include <string>

namespace nimbral::settings::internal {

// HOME when it is set (even to an empty value), else the home folder of the real user's password entry,
// else an empty string.
std::string homeDir();

} // namespace nimbral::settings::internal
