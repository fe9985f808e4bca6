/*
 * Reads a whole text file into an in-memory stream at open, then serves it line by line or all at
 * once, turning each byte into UTF-8 as a Latin-1 character. open fills the state, rewind places
 * the stream after the byte-order mark, and each read starts with the open check from
 * ReaderSupport.
 */
#include "file/TextFileReader.h"

#include "file/FileCodes.h"
#include "file/ReaderSupport.h"
#include "io/ByteOrderMark.h"
#include "io/Descriptor.h"

#include <cstdio>
#include <utility>

namespace nimbral::file::internal {

namespace {

// The byte taken as the code point with the same number, written as UTF-8.
void appendLatin1AsUtf8(unsigned char byte, std::string& out)
{
    if (byte < 0x80) {
        out += static_cast<char>(byte);
    } else {
        // Bytes 0x80 and above become two bytes: 0xE9 gives 0xC3 0xA9.
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    }
}

int textEncodingFor(int markCode, int defaultEncoding)
{
    // Without a mark the caller's default stands; a UTF-16 mark keeps its own code, and any other
    // mark counts as UTF-8.
    if (markCode == io::encoding::None)
        return defaultEncoding;
    if (markCode == io::encoding::Utf16BigEndian || markCode == io::encoding::Utf16LittleEndian)
        return markCode;
    return io::encoding::Utf8;
}

bool readWholeFile(std::string const& path, std::string& contents)
{
    std::FILE* file = io::internal::openFileForReading(path.c_str());
    if (file == nullptr)
        return false;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        contents.append(chunk, got);
    // fread returning 0 ends the loop both at end of file and on an error; ferror tells the two
    // apart, and open then reports OpenFailed.
    bool const complete = std::ferror(file) == 0;
    std::fclose(file);
    return complete;
}

} // namespace

TextFileReader<char>::~TextFileReader()
{
    close();
}

gen::Result TextFileReader<char>::open(std::string const& path, int defaultEncoding)
{
    m_lastError = {};
    int markCode = io::encoding::None;
    gen::Result ready = prepareReaderOpen(isOpen(), path, markCode);
    if (ready.isSet())
        return ready;
    std::string contents;
    if (!readWholeFile(path, contents))
        return codes::OpenFailed;
    // The whole file is held in memory from here on, so later reads never touch the disk.
    m_stream.str(std::move(contents));
    m_open = true;
    m_path = path;
    m_encoding = markCode;
    m_textEncoding = textEncodingFor(markCode, defaultEncoding);
    // The bytes are handed out one by one as described above; no conversion facet is installed.
    return rewind();
}

void TextFileReader<char>::close()
{
    m_stream.str({});
    m_open = false;
    m_path.clear();
    m_encoding = 0;
    m_lastError = {};
}

gen::Result TextFileReader<char>::rewind()
{
    if (!isOpen())
        return codes::NotOpen;
    // Flags left by a read that reached the end would make seekg fail, so they are cleared first.
    m_stream.clear();
    m_stream.seekg(io::markLength(m_encoding), std::ios::beg);
    if (m_stream.fail())
        return codes::SeekFailed;
    return {};
}

bool TextFileReader<char>::readLine(std::string& line)
{
    if (!startRead(*this, m_lastError))
        return false;
    if (m_stream.eof())
        return false;
    line.clear();
    std::istream::int_type c;
    while ((c = m_stream.get()) != std::istream::traits_type::eof()) {
        // The '\n' ends the line and is dropped; a '\r' before it stays in the line.
        if (c == '\n')
            break;
        appendLatin1AsUtf8(static_cast<unsigned char>(c), line);
    }
    if (m_stream.bad())
        m_lastError = codes::ReadFailed;
    return true;
}

std::string TextFileReader<char>::readAll()
{
    if (!startReadAll(*this, m_lastError))
        return {};
    std::string text;
    char chunk[4096];
    // A last partial chunk sets eof and fail, making read() false, but gcount() still holds its
    // bytes; eof then ends the loop.
    while (m_stream.read(chunk, sizeof chunk) || m_stream.gcount() > 0) {
        for (std::streamsize i = 0; i < m_stream.gcount(); ++i)
            appendLatin1AsUtf8(static_cast<unsigned char>(chunk[i]), text);
        if (m_stream.eof())
            break;
    }
    if (m_stream.bad())
        m_lastError = codes::ReadFailed;
    return text;
}

} // namespace nimbral::file::internal
