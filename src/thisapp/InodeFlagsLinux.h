#pragma once

#include <string>

// The file flags that Linux keeps beside the permissions ("chattr", "lsattr"); this file holds their Linux form.
namespace thisapp::internal {

// True when the file at name in folder (a link itself, not the file it names) is append-only or immutable ("chattr +a",
// "chattr +i"): the system refuses to empty, rewrite or replace it, even for the superuser. False where the file
// system keeps no such flags, or the file cannot be examined.
bool refusesRewrite(int folder, std::string const& name);

} // namespace thisapp::internal
