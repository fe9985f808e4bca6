#include "i18n/TrResReader.h"

#include "file/StringUtils.h"

#include <cstring>

namespace nimbral::trres::internal {

namespace {

constexpr std::size_t kMaxLookAhead = 8; // '@' and a seven-letter keyword
const char* const kKeywords[] = {"include", "begin", "end", "context", "src", "tr"};

// One enclosing pair of double quotes keeps white space that trimming would otherwise remove.
void unquote(std::string& value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
}

} // namespace

gen::Result TrResReader::read(io::internal::IIStream<char>* stream, ITrResReadCallback<char>* callback)
{
    if (stream == nullptr)
        return {5, 5};
    m_stream = stream;
    m_callback = callback;
    m_queue.clear();

    readHead();
    while (peek(1)) {
        if (!readEntry() && !skipToBegin())
            break;
    }

    m_stream = nullptr;
    m_callback = nullptr;
    m_queue.clear();
    return {0, 0};
}

// Makes count bytes visible without consuming them; false when the input ends (or fails) first.
// A stream may deliver less than asked (the UTF-8 file stream stops after a line feed), so it is asked again.
bool TrResReader::peek(std::size_t count)
{
    while (m_queue.size() < count) {
        if (m_stream->isEnd())
            return false;
        char buffer[kMaxLookAhead];
        long wanted = static_cast<long>(count - m_queue.size());
        long got = 0;
        if (!m_stream->read(buffer, wanted, got) || got <= 0) {
            m_stream->lastError();
            return false;
        }
        m_queue.insert(m_queue.end(), buffer, buffer + got);
    }
    return true;
}

int TrResReader::byteAt(std::size_t index)
{
    if (!peek(index + 1))
        return -1;
    return static_cast<unsigned char>(m_queue[index]);
}

void TrResReader::consume()
{
    if (!m_queue.empty())
        m_queue.pop_front();
}

void TrResReader::skipWhite()
{
    while (str::isCSpace(byteAt(0)))
        consume();
}

void TrResReader::skipWhiteAndComments()
{
    for (;;) {
        skipWhite();
        if (byteAt(0) != '#')
            return;
        consume();
        for (int c = byteAt(0); c != -1; c = byteAt(0)) {
            consume();
            if (c == '\n' || c == '\r')
                break;
        }
    }
}

bool TrResReader::keywordAt(const char* word)
{
    std::size_t length = std::strlen(word);
    if (byteAt(0) != '@' || !peek(length + 1))
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (m_queue[i + 1] != word[i])
            return false;
    }
    return true;
}

bool TrResReader::anyKeywordAt()
{
    for (const char* word : kKeywords) {
        if (keywordAt(word))
            return true;
    }
    return false;
}

bool TrResReader::matchKeyword(const char* word)
{
    skipWhite();
    if (!keywordAt(word))
        return false;
    for (std::size_t i = 0, n = std::strlen(word) + 1; i < n; ++i)
        consume();
    return true;
}

void TrResReader::readHead()
{
    for (;;) {
        skipWhiteAndComments();
        if (!matchKeyword("include"))
            return;
        skipWhite();
        if (byteAt(0) != '"')
            return;
        consume();
        std::string path;
        int previous = -1;
        for (;;) {
            int c = byteAt(0);
            if (c == -1)
                return;
            consume();
            if (c == '"' && previous != '\\')
                break;
            path.push_back(static_cast<char>(c));
            previous = c;
        }
        if (m_callback != nullptr)
            m_callback->include(path);
    }
}

bool TrResReader::readEntry()
{
    skipWhiteAndComments();
    if (!matchKeyword("begin"))
        return false;
    std::string context, source, translation;
    bool haveContext = false, haveSource = false, haveTranslation = false;
    for (int item = 0; item < 3; ++item) {
        if (!haveContext && matchKeyword("context")) {
            if (!readContextValue(context))
                return false;
            haveContext = true;
        } else if (!haveSource && matchKeyword("src")) {
            readTextValue(source);
            haveSource = true;
        } else if (!haveTranslation && matchKeyword("tr")) {
            readTextValue(translation);
            haveTranslation = true;
        } else {
            return false;
        }
    }
    if (!matchKeyword("end"))
        return false;
    if (m_callback != nullptr)
        m_callback->entry(context, source, translation);
    return true;
}

// Moves to the next "@begin" without consuming it; false when the input ends first.
bool TrResReader::skipToBegin()
{
    for (;;) {
        if (byteAt(0) == -1)
            return false;
        if (keywordAt("begin"))
            return true;
        consume();
    }
}

// The context is taken as written: a backslash stays, and only hides an '@' from ending the value.
bool TrResReader::readContextValue(std::string& value)
{
    skipWhite();
    int previous = -1;
    for (;;) {
        int c = byteAt(0);
        if (c == -1)
            return false;
        if (c == '@' && previous != '\\' && anyKeywordAt())
            break;
        value.push_back(static_cast<char>(c));
        consume();
        previous = c;
    }
    str::trim(value);
    return true;
}

// Source and translation: a backslash escapes the byte after it, and an escaped byte (a second backslash
// included) never ends the value or starts another escape.
void TrResReader::readTextValue(std::string& value)
{
    skipWhite();
    for (;;) {
        int c = byteAt(0);
        if (c == -1)
            break;
        if (c == '@' && anyKeywordAt())
            break;
        consume();
        if (c == '\\') {
            int next = byteAt(0);
            if (next == -1)
                break;
            consume();
            value.push_back(str::unescapedChar(static_cast<char>(next)));
        } else {
            value.push_back(static_cast<char>(c));
        }
    }
    str::trim(value);
    unquote(value);
}

} // namespace nimbral::trres::internal
