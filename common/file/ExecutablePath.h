#pragma once

#include <string>

namespace nimbral::path {

// Where the running executable lives, the way the system reports it; an empty string when unavailable.
using ExecutablePathSource = std::string (*)();

// The system's answer (on Linux, the link /proc/self/exe).
std::string systemExecutablePath();

// Replaces the source (tests point it at a made-up bundle); nullptr restores the system's source.
void setExecutablePathSource(ExecutablePathSource source);

// The path from the current source.
std::string executablePath();

} // namespace nimbral::path
