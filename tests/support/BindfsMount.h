#pragma once

// A FUSE pass-through mount (bindfs, made with libfuse, as sshfs, rclone and the desktops' network folders are) for a
// part of a test. It lives in a mount namespace of a forked child of its own, so whatever becomes of the test (a
// failed check, a crash, a kill), the mount goes with that child and never outlives the test; that child is killed
// when the test ends, and bindfs, which runs in the foreground as that child's child, when that child ends.

#include <functional>
#include <string>

namespace qvtest {

// A folder for bindfs to mirror and a folder to mount it at, both new: "fuse-source" and "fuse-mount" in the folder
// top; empty paths where they could not be made.
struct SBindfsFolders
{
    std::string source;
    std::string mountPoint;
};
SBindfsFolders makeBindfsFolders(std::string const& top);

// Runs fn in a forked child in which bindfs mirrors the folder source at the folder mountPoint (both existing, given
// from the root): as made by the superuser, so that the ordinary users a case becomes reach it too (bindfs then mounts
// with allow_other). fn may fork, and become another user. Returns fn's text, or an empty text where no such mount
// can be had here (no bindfs, no /dev/fuse, a system that refuses the mount), with refused saying why; a child that
// has not ended after a minute is killed, and that is said so too.
// wholeSecondImage, where given: source is first covered, in that child alone, by a new ext4 file system made in a
// file of that path with 128-byte inodes, whose times count whole seconds (as sshfs shows them too), mounted through
// a loop device; where that cannot be had (no mkfs.ext4, no loop device, a user who may not mount one), refused says
// why.
std::string inBindfsMount(std::string const& source, std::string const& mountPoint,
    std::function<std::string()> const& fn, std::string& refused, std::string const& wholeSecondImage = {});

} // namespace qvtest
