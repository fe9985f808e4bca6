#include "err/CauseText.h"

#include "err/SystemErrorText.h"

#include <atomic>

namespace nimbral::err {

namespace {

constexpr int CategoryErrno = 1;
constexpr int CategoryFileErrno = 3;
constexpr int CategoryCurl = 50;

std::atomic<LibraryTextSource> curlTextSource{nullptr};

} // namespace

std::string causeText(gen::Result const& r, EReader reader)
{
    if (r.category == CategoryErrno || r.category == CategoryFileErrno)
        return reader == EReader::User ? userSystemErrorText(r.code) : systemErrorText(r.code);
    if (r.category == CategoryCurl) {
        auto const source = curlTextSource.load();
        return source != nullptr ? source(r.code) : std::string();
    }
    return {};
}

std::string firstCauseText(std::initializer_list<gen::Result> records, EReader reader)
{
    for (auto const& r : records) {
        std::string text = causeText(r, reader);
        if (!text.empty())
            return text;
    }
    return {};
}

std::string withCause(std::string const& codes, std::initializer_list<gen::Result> records, EReader reader)
{
    std::string const cause = firstCauseText(records, reader);
    return cause.empty() ? codes : cause + " (" + codes + ")";
}

void setCurlTextSource(LibraryTextSource source)
{
    curlTextSource.store(source);
}

} // namespace nimbral::err
