/*
 * Sends the main window's log lines through the shared char log sender under the tag "mainwindow",
 * checking the level first so that a disabled level costs only that check.
 */
#include "mainwindow/MainWindowLog.h"

#include "logger/LogRec.h"
#include "logger/LogSender.h"

namespace thisapp::internal {

bool isMainWindowLogEnabled(nimbral::logger::ELogLevel level)
{
    return nimbral::logger::internal::LogSender<char>::instance()->isEnabled(level);
}

void logMainWindow(nimbral::logger::ELogLevel level, std::string const& text)
{
    auto* sender = nimbral::logger::internal::LogSender<char>::instance();
    // The level is checked before the record is built, so a disabled level returns here with
    // nothing constructed.
    if (!sender->isEnabled(level))
        return;
    nimbral::logger::internal::LogRec<char> rec(sender, level, "mainwindow");
    rec << text;
}

} // namespace thisapp::internal
