/*
 * Canonicalizes paths with realpath and confines relative names to a folder. resolveInside rejects
 * absolute names and ".." components up front, then canonicalizes both the folder and the joined
 * path, and keeps the result only when it lies strictly below the folder.
 */
#include "i18n/SafePath.h"

#include "file/PathUtils.h"

#include <cstdlib>
#include <memory>

namespace nimbral::i18n::internal {

namespace {

// Checks each slash-separated component: "a/../b" and ".." are caught, while "a..b" is not. The
// loop runs up to start == size, so a trailing empty component is checked as well.
bool climbsUp(const std::string& name)
{
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Requires the folder as a prefix, followed by '/' and at least one more character. So for folder
// "/a", both "/a/" and "/ab" fail.
bool isInside(const std::string& folder, const std::string& path)
{
    if (folder == "/")
        return path.size() > 1 && path[0] == '/';
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

} // namespace

std::string canonicalPath(const std::string& path)
{
    if (path.empty())
        return {};
    // Given a null buffer, realpath allocates the result; the unique_ptr releases it with free.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

std::string resolveInside(const std::string& folder, const std::string& name)
{
    if (name.empty() || name[0] == '/' || climbsUp(name))
        return {};
    std::string root = canonicalPath(folder);
    if (root.empty())
        return {};
    std::string joined = root;
    path::join(joined, name);
    std::string resolved = canonicalPath(joined);
    return isInside(root, resolved) ? resolved : std::string();
}

} // namespace nimbral::i18n::internal
