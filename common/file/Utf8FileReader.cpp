/*
 * Reads a UTF-8 file through a C stdio handle. open lets the shared helper check the path and
 * report the byte-order mark in markCode, then opens the file and seeks past the mark with rewind,
 * so every read starts at the first text byte. The handle itself is the open state: close releases
 * it and resets path, mark code and last error, and the destructor calls close. readAll and
 * readLine first check the reader state through the helpers, and record a read failure in the last
 * error instead of returning it.
 */
#include "file/Utf8FileReader.h"

#include "file/FileCodes.h"
#include "file/ReaderSupport.h"
#include "io/ByteOrderMark.h"
#include "io/Descriptor.h"

#include <cstring>

namespace nimbral::file {

Utf8FileReader::~Utf8FileReader()
{
    close();
}

gen::Result Utf8FileReader::open(std::string const& path, int /*defaultEncoding*/)
{
    m_lastError = {};
    int markCode = io::encoding::None;
    gen::Result ready = internal::prepareReaderOpen(isOpen(), path, markCode);
    if (ready.isSet())
        return ready;
    m_file = io::internal::openFileForReading(path.c_str());
    if (m_file == nullptr)
        return codes::OpenFailed;
    m_path = path;
    m_encoding = markCode;
    // rewind seeks markLength(m_encoding) bytes from the start, so it must run after m_encoding is
    // set. A failed seek closes the file, so a failed open leaves the reader closed.
    gen::Result rewound = rewind();
    if (rewound.isSet())
        close();
    return rewound;
}

void Utf8FileReader::close()
{
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
    m_path.clear();
    m_encoding = 0;
    m_lastError = {};
}

gen::Result Utf8FileReader::rewind()
{
    if (!isOpen())
        return codes::NotOpen;
    // Clears the end-of-file and error flags so that readLine's feof test and later reads work
    // again after a full read.
    std::clearerr(m_file);
    if (std::fseek(m_file, io::markLength(m_encoding), SEEK_SET) != 0)
        return codes::SeekFailed;
    return {};
}

std::string Utf8FileReader::readAll()
{
    if (!internal::startReadAll(*this, m_lastError))
        return {};
    std::string text;
    char chunk[1024];
    while (std::fgets(chunk, sizeof chunk, m_file) != nullptr)
        text.append(chunk, std::strlen(chunk));
    if (std::ferror(m_file))
        m_lastError = codes::ReadFailed;
    return text;
}

bool Utf8FileReader::readLine(std::string& line)
{
    if (!internal::startRead(*this, m_lastError))
        return false;
    // A final line without a line feed is still returned, because feof is set only by the fgetc
    // that fails after it.
    if (std::feof(m_file))
        return false;
    line.clear();
    int c;
    while ((c = std::fgetc(m_file)) != EOF) {
        if (c == '\n')
            break;
        line += static_cast<char>(c);
    }
    if (std::ferror(m_file))
        m_lastError = codes::ReadFailed;
    return true;
}

} // namespace nimbral::file
