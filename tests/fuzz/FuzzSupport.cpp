/*
 * Gives the fuzz targets a reader that takes values from the front of the input and yields zeros
 * once the input runs out. It also provides an abort that marks a wrong result, one temporary
 * folder per process for the files a target writes, and checks for UTF-8 and surrounding white
 * space.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qvfuzz {

void fail(char const* condition, char const* file, int line)
{
    std::fprintf(stderr, "wrong result: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

std::uint8_t Input::byte()
{
    // Past the end it returns 0 without moving, so every later read also yields zeros.
    if (m_size == 0)
        return 0;
    std::uint8_t const value = *m_data;
    ++m_data;
    --m_size;
    return value;
}

std::uint16_t Input::u16()
{
    return static_cast<std::uint16_t>(byte() | (byte() << 8));
}

std::uint64_t Input::u64()
{
    std::uint64_t value = 0;
    // Little-endian, and missing bytes count as 0: with only 01 02 left, the value is 0x0201.
    for (int i = 0; i < 8; ++i)
        value |= static_cast<std::uint64_t>(byte()) << (8 * i);
    return value;
}

std::string Input::bytes(std::size_t count)
{
    count = std::min(count, m_size);
    std::string text(reinterpret_cast<char const*>(m_data), count);
    m_data += count;
    m_size -= count;
    return text;
}

std::string Input::untilNul()
{
    std::size_t length = 0;
    while (length < m_size && m_data[length] != 0)
        ++length;
    std::string text = bytes(length);
    // Drops the NUL; at the end this reads nothing. With "ab", NUL, "cd" left, it gives "ab" and
    // leaves "cd".
    byte();
    return text;
}

std::string Input::rest()
{
    return bytes(m_size);
}

namespace {

class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-fuzz-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place and creates the folder; pattern.data() is writable
        // since C++17.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    std::string path;
};

} // namespace

std::string const& scratchFolder()
{
    // Created on the first call only, so targets that never write files make no folder.
    static ScratchFolder const folder;
    return folder.path;
}

std::string writeScratchFile(std::string const& name, std::string const& bytes)
{
    std::string const path = scratchFolder() + "/" + name;
    // trunc overwrites a file of the same name, so each run reuses one file per name.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so failing to open, write or flush all abort.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

bool isValidUtf8(std::string const& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto const lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t min = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, code = lead & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the last continuation byte, and it must lie inside the text.
        if (i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            auto const next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses overlong forms, values past U+10FFFF and surrogates; for example, C0 80 decodes
        // to 0, below the minimum 0x80.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool isTrimmed(std::string const& text)
{
    // These are the six characters isspace accepts in the C locale; an empty text counts as
    // trimmed.
    auto const isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    return text.empty() || (!isSpace(text.front()) && !isSpace(text.back()));
}

} // namespace qvfuzz
