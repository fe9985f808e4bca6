#pragma once

#include <string>

namespace nimbral::path {

// Where the running executable lives, the way the system reports it (on Linux, the link /proc/self/exe); an empty
// string when unavailable. The bundle folders (BundlePath.h) and the libcurl copy of the bundle are found from it.
std::string executablePath();

// The running executable's file name: the last component of executablePath().
std::string executableName();

} // namespace nimbral::path
