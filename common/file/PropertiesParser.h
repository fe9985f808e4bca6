#pragma once

#include <string>

namespace nimbral::file::internal {

// The line rules of properties files, one physical or logical line at a time.

// The first character that is not white space is '#' or '!'.
bool isCommentLine(std::string const& line);

// Leading white space and one carriage return at the end removed.
void cleanLine(std::string& line);

// When the line continues on the next one (it ends, ignoring trailing white space, with a backslash that
// is neither its first character nor preceded by another backslash), removes that backslash and
// everything after it and returns true.
bool cutContinuation(std::string& line);

// Splits a logical line at its first unescaped ':' or '=', applying the backslash escapes.
void splitKeyValue(std::string const& line, std::string& key, std::string& value);

} // namespace nimbral::file::internal
