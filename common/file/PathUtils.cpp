/*
 * String helpers that split and join '/'-separated paths and add extensions, stat-based tests of
 * what a path names, and a recursive directory creator. None of the string helpers touch the file
 * system.
 */
#include "file/PathUtils.h"

#include <cerrno>
#include <sys/stat.h>

namespace nimbral::path {

namespace {

constexpr gen::Result NotADirectory{5, 1};
constexpr gen::Result InvalidArgument{5, 5};

bool isDirectory(std::string const& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

gen::Result existingResult(std::string const& path)
{
    return isDirectory(path) ? gen::Result{} : NotADirectory;
}

} // namespace

EFileKind fileKind(std::string const& path)
{
    struct stat info
    {
    };
    // A failing stat, such as for a missing path or a dangling link, reports None rather than an
    // error.
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return EFileKind::None;
    return S_ISREG(info.st_mode) ? EFileKind::Regular : EFileKind::Other;
}

bool isRegularFile(std::string const& path)
{
    return fileKind(path) == EFileKind::Regular;
}

std::string lastComponent(std::string const& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string& join(std::string& base, std::string const& part)
{
    if (base.empty() || base.back() != '/') {
        base += '/';
    } else {
        // Trailing slashes collapse to one: "a//" keeps up to 'a' plus one '/', giving "a/"; an
        // all-slash base such as "///" becomes "/".
        size_t lastKept = base.find_last_not_of('/');
        base.erase(lastKept == std::string::npos ? 1 : lastKept + 2);
    }
    // Appending from the first non-slash keeps a single separator: "a/" joined with "/b" gives
    // "a/b"; a part made only of slashes adds nothing.
    size_t start = part.find_first_not_of('/');
    if (start != std::string::npos)
        base.append(part, start, std::string::npos);
    return base;
}

gen::Result createDirs(char const* path)
{
    if (path == nullptr || *path == '\0')
        return InvalidArgument;
    std::string dir(path);
    if (::mkdir(path, 0777) == 0)
        return {};
    // errno is saved before the stat in existingResult can overwrite it.
    int err = errno;
    if (err == EEXIST)
        return existingResult(dir);
    if (err != ENOENT)
        return {3, err};

    // ENOENT means a parent is missing, so everything before the last '/' is created first and
    // then this mkdir is retried; a relative name without '/' has no parent to create.
    size_t slash = dir.rfind('/');
    if (slash == std::string::npos)
        return InvalidArgument;
    gen::Result parent = createDirs(dir.substr(0, slash).c_str());
    if (parent.isSet())
        return parent;
    if (::mkdir(path, 0777) == 0)
        return {};
    err = errno;
    // A path with a trailing '/' names the parent just created; another process may also have won the race.
    if (err == EEXIST)
        return existingResult(dir);
    return {3, err};
}

std::string stem(std::string const& path)
{
    std::string name = lastComponent(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string extension(std::string const& path)
{
    std::string name = lastComponent(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string addExtension(std::string const& name, std::string const& ext)
{
    if (ext.empty())
        return name;
    std::string result = name;
    // Trailing dots of name and leading dots of ext are dropped: "report." with ".txt" gives
    // "report" and "txt", joined as "report.txt". An ext made only of dots returns just the
    // trimmed name.
    size_t lastKept = result.find_last_not_of('.');
    if (lastKept != std::string::npos)
        result.erase(lastKept + 1);
    size_t extStart = ext.find_first_not_of('.');
    if (extStart == std::string::npos)
        return result;
    return result + "." + ext.substr(extStart);
}

std::string makeFilePath(std::string const& dir, std::string const& name, std::string const& ext)
{
    std::string path = dir;
    return join(path, addExtension(name, ext));
}

} // namespace nimbral::path
