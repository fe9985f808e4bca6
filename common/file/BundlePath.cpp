#include "file/BundlePath.h"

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

std::string appBundlePath(std::string const& executablePath)
{
    std::string path = executablePath;
    if (path.size() >= ExecutablePathBufferSize)
        return {};
    for (int i = 0; i < 3; ++i)
        path = withoutLastComponent(path);
    return path;
}

std::string appBundleDir(std::string const& executablePath)
{
    std::string bundle = appBundlePath(executablePath);
    return bundle.empty() ? bundle : withoutLastComponent(bundle);
}

} // namespace nimbral::path
