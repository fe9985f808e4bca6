#include "io/Descriptor.h"

#include "io/IoCodes.h"
#include "io/LeaseWait.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace nimbral::io {

bool clearNonBlocking(int fd)
{
    int const flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

} // namespace nimbral::io

namespace nimbral::io::internal {

namespace {

// open(2) and fstat(2) together; {3,errno} when either fails, and then nothing stays open. A lease on the file is
// waited for as wait says (LeaseWait.h): codes::HeldByProgram once its holder has not let go in that time.
gen::Result openAndStat(char const* path, int flags, CUniqueFd& fd, struct stat& info, SLeaseWait const& wait)
{
    CUniqueFd opened(openThroughLease(AT_FDCWD, path, flags | O_CLOEXEC, 0660, wait));
    if (!opened)
        return errno == EWOULDBLOCK ? codes::HeldByProgram : codes::fromErrno(errno);
    if (::fstat(opened.get(), &info) != 0)
        return codes::fromErrno(errno);
    fd = std::move(opened);
    return {};
}

// A regular file that says it is empty is read once at its start, still without blocking: a really empty one gives
// nothing, one whose size the system does not know (under /proc) gives a byte, or would wait for one.
gen::Result sizeKnown(int fd)
{
    char first = 0;
    ssize_t got = 0;
    while ((got = ::pread(fd, &first, 1, 0)) < 0 && errno == EINTR) { }
    if (got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)))
        return codes::SizeUnknown;
    return got < 0 ? codes::fromErrno(errno) : gen::Result{};
}

} // namespace

gen::Result openDescriptor(char const* path, int flags, CUniqueFd& fd, std::int64_t& size)
{
    struct stat info
    {
    };
    // Without O_NONBLOCK the open itself waits for a lease's holder.
    gen::Result const opened = openAndStat(path, flags, fd, info, SLeaseWait::oneTry());
    if (opened.isSet())
        return opened;
    size = static_cast<std::int64_t>(info.st_size);
    return {};
}

gen::Result openRegularDescriptor(char const* path, CUniqueFd& fd, std::int64_t& size, SLeaseWait const& wait)
{
    struct stat info
    {
    };
    CUniqueFd opened;
    // Without O_NONBLOCK, opening a FIFO waits for a writer, out of reach of any stop request.
    gen::Result const result = openAndStat(path, O_RDONLY | O_NONBLOCK, opened, info, wait);
    if (result.isSet()) {
        // A socket cannot be opened at all; name it for what it is rather than by the system's refusal.
        if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode))
            return codes::NotRegularFile;
        return result;
    }
    if (!S_ISREG(info.st_mode))
        return codes::NotRegularFile;
    if (info.st_size == 0) {
        gen::Result const known = sizeKnown(opened.get());
        if (known.isSet())
            return known;
    }
    // Reads of a regular file never wait anyway; the flag goes so that the descriptor behaves as a plain open's.
    if (!clearNonBlocking(opened.get()))
        return codes::fromErrno(errno);
    fd = std::move(opened);
    size = static_cast<std::int64_t>(info.st_size);
    return {};
}

std::FILE* openFileForReading(char const* path)
{
    // "e" is glibc's O_CLOEXEC. No ",ccs=" encoding suffix: it would make the stream wide-oriented.
    return std::fopen(path, "rbe");
}

} // namespace nimbral::io::internal
