#pragma once

#include "file/TextFileReader.h"

#include <cstdio>

namespace nimbral::file {

// Reads a UTF-8 text file through the C library; the bytes after the byte-order mark come out unchanged.
class Utf8FileReader : public ITextFileReader<char>
{
public:
    Utf8FileReader() = default;
    ~Utf8FileReader() override;
    Utf8FileReader(Utf8FileReader const&) = delete;
    Utf8FileReader& operator=(Utf8FileReader const&) = delete;

    // {5,54} already open, {5,40} empty path, {5,41} missing or not a file, {5,42} cannot be opened.
    // defaultEncoding is not used: the text is always taken as UTF-8.
    gen::Result open(std::string const& path, int defaultEncoding) override;
    void close() override;
    bool isOpen() override { return m_file != nullptr; }
    std::string path() override { return m_path; }
    int encoding() override { return m_encoding; }
    int textEncoding() override { return 1; }
    gen::Result lastError() override { return m_lastError; }
    // The whole text after the mark, read in 1023-byte pieces (a piece ends at an embedded NUL byte).
    std::string readAll() override;
    // The line without its line feed (a carriage return stays); a file ending with a line feed gives one
    // more, empty, line before the end.
    bool readLine(std::string& line) override;
    gen::Result rewind() override;

private:
    std::FILE* m_file = nullptr;
    std::string m_path;
    int m_encoding = 0;
    gen::Result m_lastError;
};

} // namespace nimbral::file
