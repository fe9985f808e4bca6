#pragma once

// The two file-system calls of the job output that differ between systems; this file holds their Linux form.
namespace thisapp::internal {

// Renames from to to unless something (a file, a folder, a link) is at to already. 0 on success, else the errno:
// EEXIST when to exists.
int renameNoReplace(char const* from, char const* to);

// The permission bits a file created now with mode 0660 would get, as the output streams create files: 0660 less
// the process's creation mask. Owner-only (0600) when the mask cannot be read.
unsigned newFileMode();

} // namespace thisapp::internal
