#include "options/CurlNetworkCheck.h"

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
    if (!sender->isEnabled(nimbral::logger::Error))
        return;
    nimbral::logger::internal::LogRec<char> rec(sender, nimbral::logger::Error, kLogTag);
    rec << text;
}

} // namespace

CCurlNetworkCheck::~CCurlNetworkCheck()
{
    if (m_curl.library != nullptr)
        dlclose(m_curl.library);
}

nimbral::gen::Result3 CCurlNetworkCheck::check(nimbral::web::internal::NetProxy<char> const& proxy)
{
    if (m_curl.library == nullptr) {
        std::string path;
        nimbral::gen::Result const loaded
            = nimbral::curl::loadCurlLibrary(m_curl, nimbral::curl::curlLibraryCandidates(), path);
        if (loaded.isSet()) {
            logError("Failed to load cURL library. Error: " + nimbral::gen::toString(loaded, {}, {}) + ". Path: '"
                + path + "'.");
            return {loaded, {}, {}};
        }
    }
    long responseCode = 0;
    nimbral::gen::Result3 const result = m_httpChecker.check(responseCode, &m_curl, proxy);
    // The proxy, its user name and password stay out of the log.
    if (result.isSet())
        logError("Failed to check connection. Error: " + nimbral::gen::toString(result) + ". HTTP code: '"
            + std::to_string(responseCode) + "'.");
    return result;
}

void CCurlNetworkCheck::stop()
{
    m_httpChecker.stop();
}

} // namespace thisapp
