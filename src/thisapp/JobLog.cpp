#include "thisapp/JobLog.h"

#include "logger/LogLevel.h"
#include "logger/LogRec.h"
#include "logger/LogSender.h"

namespace thisapp::internal {

void logJobError(char const* tag, std::string const& text)
{
    using nimbral::logger::ELogLevel;
    auto* sender = nimbral::logger::internal::LogSender<char>::instance();
    if (!sender->isEnabled(ELogLevel::Error))
        return;
    nimbral::logger::internal::LogRec<char> rec(sender, ELogLevel::Error, tag);
    rec << text;
}

} // namespace thisapp::internal
