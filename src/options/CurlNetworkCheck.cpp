/*
 * Checks the network through a cURL library loaded at run time. The library is loaded by the first
 * check that finds it and is unloaded in the destructor. Each failure to load it or to connect is
 * logged at Error level under the "options" tag.
 */
#include "options/CurlNetworkCheck.h"

#include "file/ExecutablePath.h"
#include "logger/LogLevel.h"
#include "logger/LogRec.h"
#include "logger/LogSender.h"

#include <dlfcn.h>

#include <string>

namespace thisapp {

namespace {

constexpr char kLogTag[] = "options";

void logError(std::string const& text)
{
    auto* sender = nimbral::logger::internal::LogSender<char>::instance();
    // The message is built only when Error logging is enabled.
    if (!sender->isEnabled(nimbral::logger::Error))
        return;
    nimbral::logger::internal::LogRec<char> rec(sender, nimbral::logger::Error, kLogTag);
    rec << text;
}

} // namespace

CCurlNetworkCheck::CCurlNetworkCheck(nimbral::curl::CheckTimeouts timeouts)
{
    m_httpChecker.setTimeouts(timeouts);
}

CCurlNetworkCheck::~CCurlNetworkCheck()
{
    if (m_curl.library != nullptr)
        dlclose(m_curl.library);
}

SNetworkCheckOutcome CCurlNetworkCheck::check(nimbral::web::internal::NetProxy<char> const& proxy)
{
    // A failed load leaves library null, so the next check tries again; the candidate names are
    // derived from this executable's name.
    if (m_curl.library == nullptr) {
        std::string path;
        nimbral::gen::Result const loaded = nimbral::curl::loadCurlLibrary(
            m_curl, nimbral::curl::curlLibraryCandidates(nimbral::path::executableName()), path);
        if (loaded.isSet()) {
            logError("Failed to load cURL library. Error: " + nimbral::gen::toString(loaded, {}, {}) + ". Path: '"
                + path + "'.");
            // A load failure becomes the outcome's first code with HTTP status 0, and no check is
            // made.
            return {{loaded, {}, {}}, 0};
        }
    }
    SNetworkCheckOutcome outcome;
    // The checker fills httpStatus through its reference argument.
    outcome.result = m_httpChecker.check(outcome.httpStatus, &m_curl, proxy);
    // The proxy, its user name and password stay out of the log: only the codes are written.
    if (outcome.result.isSet())
        logError("Failed to check connection. Error: " + nimbral::gen::toString(outcome.result) + ". HTTP code: '"
            + std::to_string(outcome.httpStatus) + "'.");
    return outcome;
}

void CCurlNetworkCheck::stop()
{
    m_httpChecker.stop();
}

} // namespace thisapp
