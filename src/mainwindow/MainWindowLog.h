#pragma once

#include "logger/LogLevel.h"

#include <string>

namespace thisapp::internal {

// One line under the window's tag "mainwindow"; nothing is built when the level is off.
void logMainWindow(nimbral::logger::ELogLevel level, std::string const& text);
bool isMainWindowLogEnabled(nimbral::logger::ELogLevel level);

} // namespace thisapp::internal
