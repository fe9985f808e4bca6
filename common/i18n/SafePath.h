#pragma once

#include <string>

namespace nimbral::i18n::internal {

// The canonical form of an existing path; empty when it cannot be resolved. No fixed-size buffer is involved.
std::string canonicalPath(const std::string& path);

// Resolves a relative name that a translation list or a translation file gives, inside folder.
// Empty when the name is empty, absolute, has a ".." component, does not exist, or leads (also through a
// link) out of folder: names in those files must not reach other parts of the file system.
std::string resolveInside(const std::string& folder, const std::string& name);

} // namespace nimbral::i18n::internal
