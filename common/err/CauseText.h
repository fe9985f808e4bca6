#pragma once

#include "err/Result.h"

#include <string>

// The cause of a failure in someone else's words: an errno value (categories 1 and 3) as the system describes it, a
// libcurl code (category 50) as libcurl does.
namespace nimbral::err {

// The cause's text; empty when the record names no cause or its text is not known.
std::string causeText(gen::Result const& r);

// The text of the first of the records that has one.
std::string firstCauseText(std::initializer_list<gen::Result> records);

// "<cause> (<codes>)" when one of the records names a cause, else the codes alone: for log lines.
std::string withCause(std::string const& codes, std::initializer_list<gen::Result> records);

// libcurl is loaded at run time, so its loader hands over its text function once it has it; nullptr withdraws it.
using LibraryTextSource = std::string (*)(int code);
void setCurlTextSource(LibraryTextSource source);

} // namespace nimbral::err
