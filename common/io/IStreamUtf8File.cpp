#include "io/IStreamUtf8File.h"

#include "io/ByteOrderMark.h"
#include "io/Descriptor.h"
#include "io/IoCodes.h"
#include "io/StreamSupport.h"

#include <algorithm>
#include <cstring>

namespace nimbral::io {

namespace {

constexpr long LargeRead = 2048;

// Reads at most limit bytes into dest, stopping after a line feed. Unlike fgets it counts what it stored,
// so a NUL byte in the line is delivered like any other. False, as with fgets, when nothing could be read
// before the end of the file, or on a read error.
bool readLine(std::FILE* file, char* dest, long limit, long& length)
{
    length = 0;
    while (length < limit) {
        int c = std::getc(file);
        if (c == EOF)
            break;
        dest[length++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    return !std::ferror(file) && length > 0;
}

gen::Result closeWith(std::FILE* file, gen::Result result)
{
    std::fclose(file);
    return result;
}

} // namespace

IStreamUtf8File::~IStreamUtf8File()
{
    m_options.with([](SFileOptions& o) {
        if (o.file != nullptr)
            std::fclose(o.file);
        o = {};
    });
}

gen::Result IStreamUtf8File::open(char const* path)
{
    if (path == nullptr || *path == '\0')
        return codes::InvalidArgument;
    if (m_options.get().file != nullptr)
        return codes::AlreadyOpen;
    m_lastError.set({});

    std::FILE* file = internal::openFileForReading(path);
    if (file == nullptr)
        return codes::OpenFailed;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return closeWith(file, codes::SeekFailed);
    long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return closeWith(file, codes::SeekFailed);

    unsigned char mark[4] = {};
    std::size_t count = std::fread(mark, 1, sizeof mark, file);
    if (std::ferror(file))
        return closeWith(file, codes::ReadFailed);
    int code = encodingOfMark(mark, count);
    if (std::fseek(file, markLength(code), SEEK_SET) != 0)
        return closeWith(file, codes::SeekFailed);

    m_options.set({size, 0, file, code});
    return {};
}

bool IStreamUtf8File::isBegin()
{
    SFileOptions o = m_options.get();
    return o.file != nullptr && o.position == 0;
}

bool IStreamUtf8File::isEnd()
{
    SFileOptions o = m_options.get();
    return o.file == nullptr || o.position >= o.size;
}

bool IStreamUtf8File::read(char* buf, long len, long& outLen)
{
    if (std::optional<bool> answer = internal::answerTrivialRead(m_lastError, buf, len, outLen))
        return *answer;
    SFileOptions o = m_options.get();
    if (o.file == nullptr) {
        m_lastError.set(codes::NotOpen);
        return false;
    }
    if (isEnd())
        return false;

    long n = std::min(len, o.size - o.position);
    // A large read keeps the room a terminated C string would need, and leaves the rest of buf zeroed.
    const bool large = n >= LargeRead;
    if (large)
        std::memset(buf, 0, static_cast<size_t>(len));
    long length = 0;
    if (!readLine(o.file, buf, large ? n - 2 : n, length)) {
        if (std::ferror(o.file))
            m_lastError.set(codes::ReadFailed);
        else if (std::feof(o.file))
            m_lastError.set(codes::EndOfUtf8File);
        return false;
    }
    outLen = length;
    m_options.with([&](SFileOptions& opts) { opts.position += outLen; });
    return true;
}

long IStreamUtf8File::size()
{
    return m_options.get().size;
}

gen::Result IStreamUtf8File::lastError()
{
    return m_lastError.get();
}

} // namespace nimbral::io
