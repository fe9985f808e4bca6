/*
 * Sends a job's log lines to the shared char log sender at the Error or Warning level under the
 * caller's tag, and turns a job result into the words those lines give.
 */
#include "thisapp/JobLog.h"

#include "err/CauseText.h"
#include "logger/LogLevel.h"
#include "logger/LogRec.h"
#include "logger/LogSender.h"

namespace thisapp::internal {

namespace {

void logJob(nimbral::logger::ELogLevel level, char const* tag, std::string const& text)
{
    auto* sender = nimbral::logger::internal::LogSender<char>::instance();
    // A disabled level ends here, before any record is made for it.
    if (!sender->isEnabled(level))
        return;
    nimbral::logger::internal::LogRec<char> rec(sender, level, tag);
    rec << text;
}

} // namespace

void logJobError(char const* tag, std::string const& text)
{
    logJob(nimbral::logger::ELogLevel::Error, tag, text);
}

void logJobWarning(char const* tag, std::string const& text)
{
    logJob(nimbral::logger::ELogLevel::Warning, tag, text);
}

std::string causeText(nimbral::gen::Result2 const& result)
{
    // Both codes of the result give the words and are passed on as their cause.
    return nimbral::err::withCause(
        nimbral::gen::toString(result.primary, result.secondary), {result.primary, result.secondary});
}

} // namespace thisapp::internal
