#pragma once

#include "err/Result.h"

#include <string>

namespace nimbral::path {

// The text after the last '/', all of it when there is none ("/x/y.txt" -> "y.txt", "/x/" -> "").
std::string lastComponent(std::string const& path);

// Appends part to base in place with exactly one '/' between them; returns base.
// An empty base becomes "/"; part's leading '/' are dropped.
std::string& join(std::string& base, std::string const& part);

// Creates the directory and every missing parent (mode 0777 before the umask).
// {0,0} also when it already exists as a directory; {5,5} null or empty path, or a missing parent that
// cannot be named; {5,1} the path exists and is not a directory; {3,errno} any other mkdir failure.
gen::Result createDirs(char const* path);

// What a path names once links are followed: nothing that can be looked at (missing, a dangling link, a folder
// that cannot be searched), a regular file, or something else (a folder, device, pipe or socket). Looking never
// opens the path, so it cannot wait on a pipe.
enum class EFileKind
{
    None,
    Regular,
    Other,
};
EFileKind fileKind(std::string const& path);
// fileKind(path) == EFileKind::Regular.
bool isRegularFile(std::string const& path);

// The last component without its last extension ("/x/y.txt" -> "y", ".profile" -> "").
std::string stem(std::string const& path);
// The last component's text after its last '.' ("a.tar.gz" -> "gz", "a." -> "").
std::string extension(std::string const& path);
// name + "." + ext with stray dots at the seam removed ("report." + ".txt" -> "report.txt").
std::string addExtension(std::string const& name, std::string const& ext);
// join(dir, addExtension(name, ext)) on a copy of dir.
std::string makeFilePath(std::string const& dir, std::string const& name, std::string const& ext);

} // namespace nimbral::path
