#pragma once

#include "io/UniqueFd.h"

#include <functional>
#include <string>

namespace jobtest {

// Runs fn in a forked child that has a mount namespace of its own (and, for a user other than root, a user
// namespace in which it is root) with a fresh file system of type (such as "tmpfs" or "ramfs") mounted at folder (a
// path from the root of any length, reached one folder at a time): flags and data as mount(2) takes them, e.g.
// MS_RDONLY or "size=256k". Returns what fn returned in the child, or an empty text when the system does not let the
// child mount there (the caller then skips; refused, if given, then says why). A child that has not ended after a
// minute is killed and fails the test.
std::string inPrivateMount(std::string const& folder, char const* type, unsigned long flags, char const* data,
    std::function<std::string()> const& fn, std::string* refused = nullptr);

// inPrivateMount with a tmpfs.
std::string inPrivateTmpfs(
    std::string const& folder, unsigned long flags, char const* data, std::function<std::string()> const& fn);

// Opens the folder at path (from the root) one folder at a time, with O_PATH, so that a path longer than the system's
// limit is reached too; empty where it cannot be.
nimbral::io::CUniqueFd openFolderByComponents(std::string const& path);

} // namespace jobtest
