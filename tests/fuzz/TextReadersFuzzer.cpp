// The text readers with byte-order marks: the detected code is the one the first bytes call for; behind the
// mark the line reader gives the bytes line by line, the stream-based reader the bytes as Latin-1 in UTF-8,
// and the UTF-8 file stream every byte as it is, at most one line and never more than asked per read.
//
// Layout: the read length selector of the UTF-8 file stream, then the file bytes.
#include "FuzzSupport.h"

#include "file/DetectEncoding.h"
#include "file/TextFileReader.h"
#include "file/Utf8FileReader.h"
#include "io/IStreamUtf8File.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

std::string_view const kMarks[]
    = {{"\x00\x00\xFE\xFF", 4}, {"\xFF\xFE\x00\x00", 4}, {"\xEF\xBB\xBF", 3}, {"\xFE\xFF", 2}, {"\xFF\xFE", 2}};
int const kMarkCodes[] = {40, 41, 1, 20, 21};

int referenceMark(std::string const& file, std::size_t& markLength)
{
    for (std::size_t i = 0; i < std::size(kMarks); ++i) {
        if (file.compare(0, kMarks[i].size(), kMarks[i]) == 0) {
            markLength = kMarks[i].size();
            return kMarkCodes[i];
        }
    }
    markLength = 0;
    return 0;
}

std::string latin1AsUtf8(std::string const& text)
{
    std::string out;
    for (char c : text) {
        auto const byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// What reading the text in C-string chunks of at most 1023 bytes (ending after a line feed) gives, each
// chunk cut at its first NUL byte.
std::string readInCStringChunks(std::string const& text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = std::min(text.size(), at + 1023);
        std::size_t const feed = text.find('\n', at);
        if (feed != std::string::npos && feed < end)
            end = feed + 1;
        std::string const chunk = text.substr(at, end - at);
        out += chunk.substr(0, chunk.find('\0'));
        at = end;
    }
    return out;
}

template <class Reader>
std::string joinedLines(Reader& reader, std::size_t& count)
{
    std::string joined;
    std::string line;
    count = 0;
    while (reader.readLine(line)) {
        joined += (count++ == 0 ? "" : "\n") + line;
        QV_FUZZ_CHECK(count <= joined.size() + 1);
    }
    return joined;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    qvfuzz::Input input(data, size);
    static long const readLengths[] = {1, 2, 3, 8, 100, 2047, 2048, 4096};
    long const readLength = readLengths[input.byte() % 8];
    std::string const file = input.rest();
    std::string const path = qvfuzz::writeScratchFile("text", file);

    std::size_t markLength = 0;
    int const code = referenceMark(file, markLength);
    std::string const text = file.substr(markLength);
    std::size_t const lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    int detected = -1;
    QV_FUZZ_CHECK(nimbral::file::detectEncoding(path, detected).isOk());
    QV_FUZZ_CHECK(detected == code);

    nimbral::file::Utf8FileReader lines;
    QV_FUZZ_CHECK(lines.open(path, 0).isOk());
    QV_FUZZ_CHECK(lines.encoding() == code);
    std::size_t count = 0;
    QV_FUZZ_CHECK(joinedLines(lines, count) == text);
    QV_FUZZ_CHECK(count == lineCount);
    QV_FUZZ_CHECK(lines.readAll() == readInCStringChunks(text));

    nimbral::file::internal::TextFileReader<char> latin1;
    QV_FUZZ_CHECK(latin1.open(path, 1).isOk());
    QV_FUZZ_CHECK(latin1.encoding() == code);
    QV_FUZZ_CHECK(latin1.readAll() == latin1AsUtf8(text));
    QV_FUZZ_CHECK(latin1.rewind().isOk());
    QV_FUZZ_CHECK(joinedLines(latin1, count) == latin1AsUtf8(text));
    QV_FUZZ_CHECK(count == lineCount);

    nimbral::io::IStreamUtf8File stream;
    QV_FUZZ_CHECK(stream.open(path.c_str()).isOk());
    QV_FUZZ_CHECK(stream.size() == static_cast<long>(file.size()));
    std::vector<char> buffer(static_cast<std::size_t>(readLength));
    std::string delivered;
    long got = 0;
    while (stream.read(buffer.data(), readLength, got)) {
        QV_FUZZ_CHECK(got > 0 && got <= readLength);
        std::string const chunk(buffer.data(), static_cast<std::size_t>(got));
        QV_FUZZ_CHECK(chunk.find('\n') == std::string::npos || chunk.find('\n') == chunk.size() - 1);
        delivered += chunk;
        QV_FUZZ_CHECK(delivered.size() <= text.size());
    }
    QV_FUZZ_CHECK(delivered == text);
    return 0;
}
