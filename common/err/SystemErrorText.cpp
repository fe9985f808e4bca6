#include "err/SystemErrorText.h"

#include <cstring>

namespace nimbral::err {

namespace internal {

std::string strerrorText(char const* gnuResult, char const* /*buffer*/)
{
    return gnuResult != nullptr ? std::string(gnuResult) : std::string();
}

std::string strerrorText(int posixResult, char const* buffer)
{
    return posixResult == 0 ? std::string(buffer) : std::string();
}

} // namespace internal

std::string systemErrorText(int errnum)
{
    constexpr size_t BufferSize = 2048;
    // One spare zero byte after the buffer so the text is terminated even when it fills the buffer.
    char buffer[BufferSize + 1] = {};
    return internal::strerrorText(::strerror_r(errnum, buffer, BufferSize), buffer);
}

} // namespace nimbral::err
