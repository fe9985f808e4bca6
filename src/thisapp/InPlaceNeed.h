#pragma once

#include <sys/stat.h>

namespace thisapp::internal {

// Whether the existing regular file at the output must keep its inode and be written in place, because a new file
// renamed over it could not carry what it carries: other hard links, an owner or group this process may not give, an
// attribute it may not set, or attributes that cannot be read (unknown without /proc). existing is the file opened
// with O_PATH, info its fstat; its link count is asked of the file system afresh (statFresh). Writes nothing, so the
// job check asks it too; the commit still finds out by trying whether the traits can be given, and writes in place when
// they cannot.
bool needsInPlace(int existing, struct stat const& info);

} // namespace thisapp::internal
