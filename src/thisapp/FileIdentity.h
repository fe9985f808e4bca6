#pragma once

#include "err/Result.h"

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace thisapp::internal {

// Which file a name or a descriptor leads to: its device and inode, the same for every name and every descriptor of
// one file, different for any other file that exists at the same time.
struct SFileId
{
    dev_t device = 0;
    ino_t inode = 0;

    static SFileId fromStat(struct stat const& info) { return {info.st_dev, info.st_ino}; }
};

inline bool operator==(SFileId const& a, SFileId const& b)
{
    return a.device == b.device && a.inode == b.inode;
}

inline bool operator!=(SFileId const& a, SFileId const& b)
{
    return !(a == b);
}

// Whether the file id is still at name in folder (the name itself, not the file a link there names): {} when it is,
// {5,212} when it was removed or another file took its name, {3, errno} when the name cannot be examined. Every step
// that writes or replaces an output it found earlier asks this one question the same way.
nimbral::gen::Result stillAtItsName(int folder, std::string const& name, SFileId id);

// The identity of the file open as fd (which may be opened with O_PATH); false where it cannot be examined.
bool identityOfFile(int fd, SFileId& id);

// Whether the file open as fd stands at name in folder (stillAtItsName of fd's file).
bool isAtName(int fd, int folder, std::string const& name);

} // namespace thisapp::internal
