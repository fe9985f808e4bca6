#pragma once

#include "err/Result.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

#include <cstdint>

// The POSIX descriptor handling shared by the file streams.
namespace nimbral::io::internal {

// Opens path with the open(2) flags (a file it creates gets mode 0660 before the umask, or the mode given) and reads
// its size with fstat; {3,errno} when either fails, and then nothing stays open.
gen::Result openDescriptor(char const* path, int flags, int& fd, std::int64_t& size, unsigned mode = 0660);

// Opens path for reading and keeps it only when it is a regular file: {5,207} for a folder, FIFO, device or socket,
// {3,errno} when the system refuses it. A FIFO without a writer cannot block the open.
gen::Result openRegularDescriptor(char const* path, int& fd, std::int64_t& size);

// Closes the descriptor if one is open and marks it closed (-1).
void closeDescriptor(sync::internal::SafeData<sync::Locker, int>& fd);

} // namespace nimbral::io::internal
