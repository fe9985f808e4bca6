/*
 * Writes to a descriptor held under a lock. The descriptor comes from open, which builds append
 * flags and hands it to adopt, or from adopt called directly. write loops until every byte is
 * taken or a call fails. sync and setPermissions share onDescriptor, which turns a missing
 * descriptor into NotOpen and a failing call into its errno.
 */
#include "io/OStreamFile.h"

#include "io/Descriptor.h"
#include "io/IoCodes.h"
#include "io/StreamSupport.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace nimbral::io {

OStreamFile::~OStreamFile() = default;

gen::Result OStreamFile::open(char const* path, bool truncate)
{
    if (path == nullptr || *path == '\0')
        return codes::InvalidArgument;
    // Asked before the open, which would empty the file. Descriptor 0 is a valid descriptor (it is handed out when
    // standard input is closed).
    if (descriptor() >= 0)
        return codes::AlreadyOpen;
    m_lastError.set({});

    CUniqueFd fd;
    std::int64_t size = 0;
    // O_APPEND puts every write at the current end of the file, whatever else writes to it.
    int const flags = O_WRONLY | O_CREAT | O_APPEND | (truncate ? O_TRUNC : 0);
    gen::Result const opened = internal::openDescriptor(path, flags, fd, size);
    if (opened.isSet())
        return opened;
    return adopt(std::move(fd));
}

gen::Result OStreamFile::adopt(CUniqueFd fd)
{
    if (!fd)
        return codes::InvalidArgument;
    // The check is repeated here because adopt is also called directly, not only through open.
    if (descriptor() >= 0)
        return codes::AlreadyOpen;
    m_lastError.set({});
    m_fd.with([&fd](CUniqueFd& held) { held = std::move(fd); });
    return {};
}

int OStreamFile::descriptor() const
{
    return m_fd.with([](CUniqueFd const& fd) { return fd.get(); });
}

long OStreamFile::write(char const* data, long len)
{
    if (!internal::mayWrite(m_lastError, data, len))
        return 0;
    int const fd = descriptor();
    if (fd < 0) {
        m_lastError.set(codes::NotOpen);
        return 0;
    }
    long written = 0;
    // write(2) may take fewer bytes than asked; the loop sends the rest from data + written.
    while (written < len) {
        ssize_t count = ::write(fd, data + written, static_cast<size_t>(len - written));
        if (count < 0) {
            m_lastError.set(codes::fromErrno(errno));
            return written;
        }
        written += static_cast<long>(count);
    }
    return written;
}

template <class Call>
gen::Result OStreamFile::onDescriptor(Call call)
{
    int const fd = descriptor();
    if (fd < 0)
        return codes::NotOpen;
    // errno is read right after the failing call, before anything else can change it.
    if (call(fd) != 0)
        return codes::fromErrno(errno);
    return {};
}

gen::Result OStreamFile::sync()
{
    return onDescriptor([](int fd) { return ::fsync(fd); });
}

gen::Result OStreamFile::setPermissions(unsigned mode)
{
    return onDescriptor([mode](int fd) { return ::fchmod(fd, static_cast<mode_t>(mode)); });
}

gen::Result OStreamFile::lastError()
{
    return m_lastError.get();
}

} // namespace nimbral::io
