#pragma once

#include <string>

namespace nimbral::path {

// Where the running executable lives, the way the system reports it (on Linux, the link /proc/self/exe); an empty
// string when unavailable. The program asks it where it starts up and where it looks for libcurl, and hands it to the
// functions that find the bundle's folders from it; tests hand those functions a path of their own.
std::string executablePath();

} // namespace nimbral::path
