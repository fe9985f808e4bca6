#pragma once

#include "err/Result.h"
#include "i18n/TrResReadCallback.h"
#include "io/Stream.h"

#include <cstddef>
#include <deque>
#include <string>

namespace nimbral::trres::internal {

// Reads one translation file from a byte stream: a head of include lines, then entries of the form
// "@begin @context ... @src ... @tr ... @end". Malformed text is skipped, never reported as an error.
// The file is streamed through a look-ahead of at most eight bytes.
class TrResReader
{
public:
    // {5,5} for a null stream; otherwise reads to the end and returns {0,0}. A null callback hears nothing.
    gen::Result read(io::internal::IIStream<char>* stream, ITrResReadCallback<char>* callback);

private:
    bool peek(std::size_t count);
    int byteAt(std::size_t index);
    void consume();

    void skipWhite();
    void skipWhiteAndComments();
    bool keywordAt(const char* word);
    bool anyKeywordAt();
    bool matchKeyword(const char* word);

    void readHead();
    bool readEntry();
    bool skipToBegin();
    bool readContextValue(std::string& value);
    void readTextValue(std::string& value);

    std::deque<char> m_queue;
    io::internal::IIStream<char>* m_stream = nullptr;
    ITrResReadCallback<char>* m_callback = nullptr;
};

} // namespace nimbral::trres::internal
