/*
 * Splits properties-file text into comment tests, cleaned physical lines, continuation joins and
 * key/value pairs. The properties reader calls these in that order for each line.
 */
#include "file/PropertiesParser.h"

#include "file/StringUtils.h"

namespace nimbral::file::internal {

namespace {

// The character an escape stands for in a value; 0 for an escape that is dropped.
char unescapedValueChar(char c)
{
    if (c == 'u' || c == 'U')
        return 0;
    return str::unescapedChar(c);
}

} // namespace

bool isCommentLine(std::string const& line)
{
    for (char c : line) {
        if (!str::isCSpace(c))
            return c == '#' || c == '!';
    }
    return false;
}

void cleanLine(std::string& line)
{
    size_t start = 0;
    while (start < line.size() && str::isCSpace(line[start]))
        ++start;
    line.erase(0, start);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

bool cutContinuation(std::string& line)
{
    size_t end = line.size();
    while (end > 0 && str::isCSpace(line[end - 1]))
        --end;
    if (end < 2 || line[end - 1] != '\\' || line[end - 2] == '\\')
        return false;
    line.erase(end - 1);
    return true;
}

void splitKeyValue(std::string const& line, std::string& key, std::string& value)
{
    bool inKey = true;
    bool escaped = false;
    for (char c : line) {
        if (escaped) {
            escaped = false;
            // Inside a key an escaped character is kept literally, so "\=" puts '=' into the key
            // rather than ending it.
            if (inKey) {
                key += c;
            } else if (char plain = unescapedValueChar(c)) {
                value += plain;
            }
            continue;
        }
        if (c == '\\') {
            escaped = true;
            continue;
        }
        // Only leading white space is skipped in key and value: "a\=b = c" gives key "a=b " and
        // value "c", and the reader trims the key afterwards.
        if (inKey) {
            if (c == ':' || c == '=')
                inKey = false;
            else if (!(key.empty() && str::isCSpace(c)))
                key += c;
        } else if (!(value.empty() && str::isCSpace(c))) {
            value += c;
        }
    }
}

} // namespace nimbral::file::internal
