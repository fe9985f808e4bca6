#pragma once

#include <string>
#include <vector>

namespace thisapp {

// The backup copies "<name>.quorvane-backup-XXXXXXXX" beside the file an output path's links end at, as paths,
// sorted: the old contents of a file whose write in place was killed, or could not put them back. The job that finds
// one tells the user and leaves it alone; it is theirs to copy back over the file (which keeps its other links) or to
// delete. Empty where there are none, or the folder cannot be read.
std::vector<std::string> backupsBeside(std::string const& outputPath);

} // namespace thisapp
