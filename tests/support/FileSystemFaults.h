#pragma once

// A test program that links FileSystemFaults.cpp runs on a file system of its own making: renameat2 takes no flags
// (EINVAL), as on file systems without RENAME_NOREPLACE, so a rename that must not replace is a hard link and an
// unlink; and the calls below fail when a case asks them to, as a failing device or a file system without some
// extended attributes would, or answer as ramfs does.

#include <functional>
#include <string>

namespace qvtest {

// The next times unlinkat calls of a name that contains part, once skip such ones have gone through, fail with err
// (0: none does).
void failNextUnlink(std::string const& part, int err, int times = 1, int skip = 0);

// The next openat of a name that contains part fails with err (0: none does), as where the process has no descriptor
// left.
void failNextOpen(std::string const& part, int err);

// Once skip openat calls of a name that contains part have gone through, the next one first runs act (once), as
// another process acting in that moment would; an empty act: none.
void actBeforeOpen(std::string const& part, int skip, std::function<void()> act);

// Every fsetxattr of an attribute whose name begins with prefix fails with err (an empty prefix: none does).
void refuseAttributes(std::string const& prefix, int err);

// Every fremovexattr of an attribute whose name begins with prefix fails with err (an empty prefix: none does).
void refuseAttributeRemoval(std::string const& prefix, int err);

// While on, the file system answers as ramfs does: fallocate is refused (EOPNOTSUPP), so no room can be reserved
// ahead, and fstatvfs gives no figures (every count 0), as a file system without a size of its own.
void answerAsRamfs(bool on);

// While on, fallocate refuses to punch holes (EOPNOTSUPP), as on file systems that can reserve room but not give it
// back; room is still reserved.
void refuseHolePunching(bool on);

// The next times pwrite calls write nothing and give 0, as a device that takes no more without telling why would.
void writeNothing(int times);

} // namespace qvtest
