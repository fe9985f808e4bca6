#pragma once

#include <string>

// The file-system calls of the job output that differ between systems; this file holds their Linux form.
namespace thisapp::internal {

// Opens a file without a name in folder, readable and writable by its owner alone: it gets a name only when the job
// is complete, and the system removes it when the process ends before that, however it ends. 0 and fd on success;
// EOPNOTSUPP where the file system (or the system) offers no such file; otherwise the errno of the refusal.
int openUnnamedFile(std::string const& folder, int& fd);

// Names the unnamed file of fd path. 0, or the errno: EEXIST when something (a link included) is at path.
int nameUnnamedFile(int fd, std::string const& path);

// Renames from to to unless something (a file, a folder, a link) is at to already. 0 on success, else the errno:
// EEXIST when to exists.
int renameNoReplace(char const* from, char const* to);

// Writes the folder's entries to the disk, so that a name made or changed in it survives a power cut. 0 or the errno.
int syncFolder(std::string const& folder);

// True when the file at path (not a link's target) carries extended attributes: access lists, security labels or
// a user's own.
bool hasExtendedAttributes(std::string const& path);

// Reserves room on the disk for size bytes of fd without changing its size or contents, so that writing them later
// cannot fail for want of space. 0 when reserved, or when the file system cannot reserve (nothing is promised then);
// otherwise the errno: ENOSPC when there is no room.
int reserveSpace(int fd, long long size);

// The permission bits a file created now with mode 0660 would get, as the output streams create files: 0660 less
// the process's creation mask. Owner-only (0600) when the mask cannot be read.
unsigned newFileMode();

} // namespace thisapp::internal
