/*
 * Sends text to the shared char log sender as a Warning record tagged "settings", and builds the
 * record only when that level is enabled.
 */
#include "settings/SettingsWarning.h"

#include "logger/LogLevel.h"
#include "logger/LogRec.h"
#include "logger/LogSender.h"

namespace nimbral::settings::internal {

void warn(std::string const& text)
{
    auto* sender = logger::internal::LogSender<char>::instance();
    if (sender->isEnabled(logger::Warning)) {
        logger::internal::LogRec<char> rec(sender, logger::Warning, "settings");
        rec << text;
    }
}

} // namespace nimbral::settings::internal
