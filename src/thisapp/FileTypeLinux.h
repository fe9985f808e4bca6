#pragma once

// What kind of thing a path names, which Qt does not tell for special files; this file holds the Linux form.
namespace thisapp::internal {

// The first letter of an "ls -l" line for what the path leads to (a symbolic link is followed, as for the size,
// dates and permission bits shown beside it): '-' a regular file, 'd' a folder, 'p' a FIFO, 'c' a character device,
// 'b' a block device, 's' a socket; '-' also when the path cannot be examined.
char fileTypeLetter(char const* path);

} // namespace thisapp::internal
