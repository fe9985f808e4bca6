#pragma once

// A test program that links ReusedInodes.cpp can make its stat calls answer as a file system that gives a new file the
// inode number of one removed a moment before (ext4 and XFS do so readily). Every other answer is the C library's.

#include <sys/types.h>

namespace qvtest {

// From now on the stat calls answer number as the inode of the file at (device, inode); number 0: as it is again.
void giveInodeNumber(dev_t device, ino_t inode, ino_t number);

} // namespace qvtest
