#pragma once

#include "err/Result.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

#include <cstdint>
#include <cstdio>

// The POSIX descriptor handling shared by the file streams. Every descriptor opened here closes on exec (O_CLOEXEC):
// the programs the window starts (a folder, a link, the log in the desktop's viewer) must not inherit the job's
// input or output, nor any other file the process has open.
namespace nimbral::io::internal {

// Opens path with the open(2) flags (a file it creates gets mode 0660 before the umask, or the mode given) and reads
// its size with fstat; {3,errno} when either fails, and then nothing stays open.
gen::Result openDescriptor(char const* path, int flags, int& fd, std::int64_t& size, unsigned mode = 0660);

// Opens path for reading and keeps it only when it is a regular file: {5,207} for a folder, FIFO, device or socket,
// {3,errno} when the system refuses it. A FIFO without a writer cannot block the open.
gen::Result openRegularDescriptor(char const* path, int& fd, std::int64_t& size);

// Opens path for reading as a C stream of plain bytes, or nullptr with errno set.
std::FILE* openFileForReading(char const* path);

// Closes the descriptor if one is open and marks it closed (-1).
void closeDescriptor(sync::internal::SafeData<sync::Locker, int>& fd);

} // namespace nimbral::io::internal
