#pragma once

#include "err/Result.h"

namespace nimbral::io::codes {

// Program codes (category 5) returned by the streams.
constexpr gen::Result EndOfUtf8File{5, 3};
constexpr gen::Result InvalidArgument{5, 5};
constexpr gen::Result AlreadyOpen{5, 7};
constexpr gen::Result OpenFailed{5, 42};
constexpr gen::Result ReadFailed{5, 45};
constexpr gen::Result NotOpen{5, 104};
constexpr gen::Result SeekFailed{5, 204};
// A file to be read is a folder, FIFO, device or socket, where only a regular file will do.
constexpr gen::Result NotRegularFile{5, 207};
// A regular file to be read says it is empty but has contents, as files under /proc do: the system does not
// know its size, where a reader needs it before the first byte.
constexpr gen::Result SizeUnknown{5, 222};
// A regular file to be read is held by another program's lease (a write lease: Samba's oplocks, some backup tools),
// and that program has not let go of it within the wait (the kernel's lease-break-time), though it was asked to.
constexpr gen::Result HeldByProgram{5, 226};

inline gen::Result fromErrno(int err)
{
    return {3, err};
}

} // namespace nimbral::io::codes
