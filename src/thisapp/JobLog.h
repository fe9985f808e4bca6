#pragma once

#include "err/Result.h"

#include <string>

namespace thisapp::internal {

// The tag of the log lines of a write in place, its lock's included.
inline constexpr char kInPlaceLogTag[] = "writeInPlace";

// Logs a refused job or engine request at the Error level under tag (the function's name); the text is built only
// when that level is enabled. Never put a password or key into text.
void logJobError(char const* tag, std::string const& text);

// Logs, at the Warning level, something a job that succeeded leaves for the user to look at (a backup copy beside
// its output, a folder that could not be flushed).
void logJobWarning(char const* tag, std::string const& text);

// "<the first cause's words> (<codes>)", as the job's log lines and refusals give the cause of a failure.
std::string causeText(nimbral::gen::Result2 const& result);

} // namespace thisapp::internal
