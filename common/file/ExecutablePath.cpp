// Stands in for the macOS call that reports the executable's path: Linux keeps it in /proc/self/exe.
#include "file/ExecutablePath.h"

#include "file/PathUtils.h"

#include <unistd.h>

namespace nimbral::path {

std::string executablePath()
{
    char buffer[4096];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // A full buffer may mean a cut path, which is as good as none.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

std::string executableName()
{
    return lastComponent(executablePath());
}

} // namespace nimbral::path
