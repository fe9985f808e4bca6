#pragma once

#include <string>

namespace nimbral::path {

// The application bundle folder: the executable path without its last three components
// ("/opt/Tool.app/Contents/MacOS/Tool" -> "/opt/Tool.app"); empty when the executable path is unknown
// or 4096 bytes or longer.
std::string appBundlePath();

// The folder that contains the bundle ("/opt" in the example above); empty when the bundle path is.
std::string appBundleDir();

} // namespace nimbral::path
