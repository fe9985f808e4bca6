#pragma once

#include <string>

namespace nimbral::path {

// The application bundle folder of the running program: its executable's path (executablePath() of
// ExecutablePath.h) without the last three components ("/opt/Tool.app/Contents/MacOS/Tool" -> "/opt/Tool.app");
// empty when that path is unknown.
std::string appBundlePath();

// The folder that contains the running program's bundle ("/opt" in the example above); empty when the bundle path is.
std::string appBundleDir();

// The same two for the executable at executablePath, for callers that judge another program's place (tests); empty
// also when the path is 4096 bytes or longer, which the system would not report.
std::string appBundlePathOf(std::string const& executablePath);
std::string appBundleDirOf(std::string const& executablePath);

} // namespace nimbral::path
