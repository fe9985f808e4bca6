#pragma once

#include "err/Result.h"

#include <string>

// Path helpers shared by the job check and the job output, so both judge an output path the same way.
namespace thisapp::internal {

// {3, err}: a failed system call's errno as a result.
inline nimbral::gen::Result errnoResult(int err)
{
    return {3, err};
}

// The folder that holds path: "." for a bare name, "/" for a name in the root.
std::string folderOf(std::string const& path);

// Follows the links at path to the name they end at, which may not exist yet: a dangling link names the file to
// make. {3, ELOOP} for links that lead in a circle (or further than the system follows). The job writes the file
// at that end, in that end's folder.
nimbral::gen::Result followOutputLinks(std::string path, std::string& end);

} // namespace thisapp::internal
