#pragma once

#include "err/Result.h"
#include "io/LeaseWait.h"
#include "io/UniqueFd.h"

#include <cstdint>
#include <cstdio>

namespace nimbral::io {

// Clears O_NONBLOCK on fd, so that reads and writes wait as on a descriptor opened without it. A FIFO or device is
// opened without blocking, so that a missing reader or writer cannot hold the open up, and then used as any other
// file. False, with errno set, when fcntl fails.
bool clearNonBlocking(int fd);

} // namespace nimbral::io

// The POSIX descriptor handling shared by the file streams. Every descriptor opened here closes on exec (O_CLOEXEC):
// the programs the window starts (a folder, a link, the log in the desktop's viewer) must not inherit the job's
// input or output, nor any other file the process has open.
namespace nimbral::io::internal {

// Opens path with the open(2) flags (a file it creates gets mode 0660 before the umask) and reads its size with fstat;
// fd then holds the descriptor. {3,errno} when either fails, and then nothing stays open.
gen::Result openDescriptor(char const* path, int flags, CUniqueFd& fd, std::int64_t& size);

// Opens path for reading and keeps it only when it is a regular file whose size the system knows: {5,207} for a
// folder, FIFO, device or socket, {5,222} for a file that says it is empty but has contents (files under /proc),
// {3,errno} when the system refuses it. A FIFO without a writer cannot block the open. Another program's lease on the
// file is waited for as wait says (LeaseWait.h): {5,226} where its holder has not let go by then, {3,ECANCELED} where
// wait.stopRequested ended the wait.
gen::Result openRegularDescriptor(char const* path, CUniqueFd& fd, std::int64_t& size, SLeaseWait const& wait);

// Opens path for reading as a C stream of plain bytes, or nullptr with errno set.
std::FILE* openFileForReading(char const* path);

} // namespace nimbral::io::internal
