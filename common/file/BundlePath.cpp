/*
 * Finds the application bundle folder by cutting the last three components off the executable's
 * path, and the folder holding that bundle by cutting one more. Each step yields an empty string
 * once no '/' is left.
 */
#include "file/BundlePath.h"

#include "file/ExecutablePath.h"

namespace nimbral::path {

namespace {

constexpr size_t ExecutablePathBufferSize = 4096;

// The text before the last '/', or an empty string when there is none.
std::string withoutLastComponent(std::string const& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::string appBundlePath()
{
    return appBundlePathOf(executablePath());
}

std::string appBundleDir()
{
    return appBundleDirOf(executablePath());
}

std::string appBundlePathOf(std::string const& executablePath)
{
    std::string path = executablePath;
    if (path.size() >= ExecutablePathBufferSize)
        return {};
    // With fewer than three slashes the result ends empty: "/opt/Tool" goes to "/opt", then "",
    // then stays "".
    for (int i = 0; i < 3; ++i)
        path = withoutLastComponent(path);
    return path;
}

std::string appBundleDirOf(std::string const& executablePath)
{
    std::string bundle = appBundlePathOf(executablePath);
    return bundle.empty() ? bundle : withoutLastComponent(bundle);
}

} // namespace nimbral::path
