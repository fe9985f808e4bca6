#pragma once

#include <string>

namespace nimbral::settings::internal {

// Logs text as a warning under "settings", where warnings are logged.
void warn(std::string const& text);

} // namespace nimbral::settings::internal
