#include "file/PropertiesParser.h"

namespace nimbral::file::internal {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The character an escape stands for in a value; 0 for an escape that is dropped.
char unescapedValueChar(char c)
{
    switch (c) {
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'u':
    case 'U':
        return 0;
    default:
        return c;
    }
}

} // namespace

bool isCommentLine(std::string const& line)
{
    for (char c : line) {
        if (!isSpace(c))
            return c == '#' || c == '!';
    }
    return false;
}

void cleanLine(std::string& line)
{
    size_t start = 0;
    while (start < line.size() && isSpace(line[start]))
        ++start;
    line.erase(0, start);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

bool cutContinuation(std::string& line)
{
    size_t end = line.size();
    while (end > 0 && isSpace(line[end - 1]))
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
        if (inKey) {
            if (c == ':' || c == '=')
                inKey = false;
            else if (!(key.empty() && isSpace(c)))
                key += c;
        } else if (!(value.empty() && isSpace(c))) {
            value += c;
        }
    }
}

} // namespace nimbral::file::internal
