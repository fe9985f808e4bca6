#pragma once

#include "err/Result.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

#include <cstdint>

// The POSIX descriptor handling shared by the file streams.
namespace nimbral::io::internal {

// Opens path with the open(2) flags (a file it creates gets mode 0660 before the umask) and reads its size with
// fstat; {3,errno} when either fails, and then nothing stays open.
gen::Result openDescriptor(char const* path, int flags, int& fd, std::int64_t& size);

// Closes the descriptor if one is open and marks it closed (-1).
void closeDescriptor(sync::internal::SafeData<sync::Locker, int>& fd);

} // namespace nimbral::io::internal
