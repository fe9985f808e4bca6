/*
 * Reads a file through a descriptor held under a lock, keeping the file's size and read position
 * apart in m_options. openWith checks the path, opens through one of two descriptor helpers and
 * records the size once. read then caps every read(2) at that size, so bytes appended later are
 * never delivered. isBegin, isEnd and size answer from m_options alone, and each read first clears
 * the last error.
 */
#include "io/IStreamFile.h"

#include "io/Descriptor.h"
#include "io/IoCodes.h"
#include "io/StreamSupport.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace nimbral::io {

IStreamFile::~IStreamFile()
{
    m_options.set({});
}

bool IStreamFile::isOpen() const
{
    // Descriptor 0 is a valid descriptor (it is handed out when standard input is closed).
    return descriptor() >= 0;
}

int IStreamFile::descriptor() const
{
    return m_fd.with([](CUniqueFd const& fd) { return fd.get(); });
}

gen::Result IStreamFile::open(char const* path)
{
    return openWith(path, false, SLeaseWait::oneTry());
}

gen::Result IStreamFile::openRegular(char const* path, SLeaseWait const& wait)
{
    return openWith(path, true, wait);
}

gen::Result IStreamFile::openWith(char const* path, bool regularOnly, SLeaseWait const& wait)
{
    if (path == nullptr || *path == '\0')
        return codes::InvalidArgument;
    if (isOpen())
        return codes::AlreadyOpen;
    m_lastError.set({});

    CUniqueFd fd;
    std::int64_t size = 0;
    // Only openRegular waits on a lease; the one-try wait that open passes is never handed to the
    // plain descriptor helper.
    gen::Result opened = regularOnly ? internal::openRegularDescriptor(path, fd, size, wait)
                                     : internal::openDescriptor(path, O_RDONLY, fd, size);
    if (opened.isSet())
        return opened;
    // The size and position are in place before the descriptor is, so a caller that sees isOpen()
    // true also sees the size.
    m_options.set({size, 0});
    m_fd.with([&fd](CUniqueFd& held) { held = std::move(fd); });
    return {};
}

bool IStreamFile::isBegin()
{
    return isOpen() && m_options.get().position == 0;
}

bool IStreamFile::isEnd()
{
    if (!isOpen())
        return true;
    SFileOptions options = m_options.get();
    return options.position >= options.size;
}

bool IStreamFile::read(char* buf, long len, long& outLen)
{
    if (std::optional<bool> answer = internal::answerTrivialRead(m_lastError, buf, len, outLen))
        return *answer;
    if (!isOpen()) {
        m_lastError.set(codes::NotOpen);
        return false;
    }
    if (isEnd())
        return false;

    SFileOptions options = m_options.get();
    // Example: with size 10 at open, position 8 and len 100, wanted is 2, and the next call finds
    // isEnd() true.
    auto wanted = static_cast<size_t>(std::min<std::int64_t>(len, options.size - options.position));
    ssize_t count = ::read(descriptor(), buf, wanted);
    if (count < 0) {
        m_lastError.set(codes::fromErrno(errno));
        return false;
    }
    m_options.with([count](SFileOptions& o) { o.position += count; });
    outLen = static_cast<long>(count);
    return true;
}

long IStreamFile::size()
{
    return static_cast<long>(m_options.get().size);
}

bool IStreamFile::fileStatus(struct stat& out) const
{
    return isOpen() && ::fstat(descriptor(), &out) == 0;
}

gen::Result IStreamFile::lastError()
{
    return m_lastError.get();
}

} // namespace nimbral::io
