#pragma once

#include <cstdint>
#include <string>

namespace nimbral {

// The per-user data folder: home / "." + maker domain / [parent product name /] product name.
// The bare home folder for a product without a name; empty when no home folder is known.
// With createDirs, a missing folder is created (a failure is not reported: the path is returned anyway).
std::string appDataDir(std::uint64_t parentProductId, std::uint64_t productId, bool createDirs);

} // namespace nimbral
