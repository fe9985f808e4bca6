#pragma once

#include <string>

namespace nimbral::path {

// The application bundle folder of the executable at executablePath (the program gives executablePath() of
// ExecutablePath.h): the path without its last three components ("/opt/Tool.app/Contents/MacOS/Tool" ->
// "/opt/Tool.app"); empty when the path is empty or 4096 bytes or longer.
std::string appBundlePath(std::string const& executablePath);

// The folder that contains the bundle ("/opt" in the example above); empty when the bundle path is.
std::string appBundleDir(std::string const& executablePath);

} // namespace nimbral::path
