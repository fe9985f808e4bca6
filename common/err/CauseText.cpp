/*
 * Turns a result record into the text of its cause: errno values of categories 1 and 3 through the
 * system's description, libcurl codes through a function registered at run time, anything else
 * into an empty string.
 */
#include "err/CauseText.h"

#include "err/SystemErrorText.h"

#include <atomic>

namespace nimbral::err {

namespace {

constexpr int CategoryErrno = 1;
constexpr int CategoryFileErrno = 3;
constexpr int CategoryCurl = 50;

// Atomic so it may be stored and loaded from different threads; null until a loader registers one,
// leaving curl codes without text.
std::atomic<LibraryTextSource> curlTextSource{nullptr};

} // namespace

std::string causeText(gen::Result const& r)
{
    if (r.category == CategoryErrno || r.category == CategoryFileErrno)
        return systemErrorText(r.code);
    if (r.category == CategoryCurl) {
        // Loaded once into a local so that the null check and the call use the same pointer.
        auto const source = curlTextSource.load();
        return source != nullptr ? source(r.code) : std::string();
    }
    return {};
}

std::string firstCauseText(std::initializer_list<gen::Result> records)
{
    for (auto const& r : records) {
        std::string text = causeText(r);
        if (!text.empty())
            return text;
    }
    return {};
}

std::string withCause(std::string const& codes, std::initializer_list<gen::Result> records)
{
    std::string const cause = firstCauseText(records);
    return cause.empty() ? codes : cause + " (" + codes + ")";
}

void setCurlTextSource(LibraryTextSource source)
{
    curlTextSource.store(source);
}

} // namespace nimbral::err
