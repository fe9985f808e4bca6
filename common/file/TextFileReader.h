#pragma once

#include "err/Result.h"

#include <sstream>
#include <string>

namespace nimbral::file {

// A text file reader that skips the byte-order mark and remembers which one it found.
template <class C>
class ITextFileReader
{
public:
    virtual ~ITextFileReader() = default;
    virtual gen::Result open(std::string const& path, int defaultEncoding) = 0;
    virtual void close() = 0;
    virtual bool isOpen() = 0;
    virtual std::string path() = 0;
    // The code of the byte-order mark found at open (nimbral::io::encoding).
    virtual int encoding() = 0;
    // The encoding the reader decodes with.
    virtual int textEncoding() = 0;
    virtual gen::Result lastError() = 0;
    virtual std::basic_string<C> readAll() = 0;
    virtual bool readLine(std::basic_string<C>& line) = 0;
    // Back to the first byte after the byte-order mark.
    virtual gen::Result rewind() = 0;
};

namespace internal {

template <class C>
class TextFileReader;

// Reads a file byte by byte through a standard stream, taking each byte as the character with the same
// number (0-255) and handing it out re-encoded as UTF-8: the byte E9 comes back as C3 A9.
template <>
class TextFileReader<char> : public ITextFileReader<char>
{
public:
    TextFileReader() = default;
    ~TextFileReader() override;
    TextFileReader(TextFileReader const&) = delete;
    TextFileReader& operator=(TextFileReader const&) = delete;

    // defaultEncoding is the text encoding for a file without a mark.
    // {5,54} already open, {5,40} empty path, {5,41} missing or not a file, {5,42} cannot be opened.
    gen::Result open(std::string const& path, int defaultEncoding) override;
    void close() override;
    bool isOpen() override { return m_open; }
    std::string path() override { return m_path; }
    int encoding() override { return m_encoding; }
    int textEncoding() override { return m_textEncoding; }
    gen::Result lastError() override { return m_lastError; }
    std::string readAll() override;
    // The line without its line feed; false at the end of the file.
    bool readLine(std::string& line) override;
    gen::Result rewind() override;

private:
    // The whole file, read at open: no descriptor stays open between reads (std::ifstream's cannot be made to
    // close on exec, and a program the window starts would inherit it).
    std::istringstream m_stream;
    bool m_open = false;
    std::string m_path;
    int m_encoding = 0;
    int m_textEncoding = 0;
    gen::Result m_lastError;
};

} // namespace internal
} // namespace nimbral::file
