#include "thisapp/WriteClaim.h"

#include "thisapp/FileSystemLinux.h"
#include "thisapp/JobCodes.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace thisapp::internal {

namespace {

using nimbral::io::CUniqueFd;

// The claim's address: a name in the abstract namespace (sun_path begins with a zero byte), whose length is the
// address length given, with no zero byte at its end.
struct SClaimAddress
{
    sockaddr_un address{};
    socklen_t length = 0;
};

SClaimAddress claimAddress(SFileId const& file)
{
    SClaimAddress claim;
    claim.address.sun_family = AF_UNIX;
    std::string const name = "quorvane-write-" + std::to_string(static_cast<unsigned long long>(file.device)) + "-"
        + std::to_string(static_cast<unsigned long long>(file.inode));
    // Two 20-digit numbers and the prefix fit the 107 bytes after the leading zero byte.
    std::memcpy(claim.address.sun_path + 1, name.data(), name.size());
    claim.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return claim;
}

// A datagram socket: a connect to its name succeeds while it is bound, and nothing is ever sent to it.
CUniqueFd claimSocket()
{
    return CUniqueFd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
}

// Whether someone holds the claim on file now, asked without taking it (a connect to its name, which nothing
// receives): false where nobody does, or where it cannot be told.
bool isWriteClaimed(SFileId const& file)
{
    CUniqueFd const socket = claimSocket();
    if (!socket)
        return false;
    SClaimAddress const claim = claimAddress(file);
    int result = 0;
    while ((result = ::connect(socket.get(), reinterpret_cast<sockaddr const*>(&claim.address), claim.length)) != 0
        && errno == EINTR) { }
    // A socket of another type at the name (a squatter's) refuses the connect, and holds the name all the same.
    return result == 0 || errno == EPROTOTYPE;
}

} // namespace

int CWriteClaim::take(SFileId const& file)
{
    m_socket.reset();
    CUniqueFd socket = claimSocket();
    if (!socket)
        return errno;
    SClaimAddress const claim = claimAddress(file);
    if (::bind(socket.get(), reinterpret_cast<sockaddr const*>(&claim.address), claim.length) != 0)
        return errno;
    m_socket = std::move(socket);
    return 0;
}

std::optional<ELockHolder> writerOf(int fd)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    // The kind of a lock says nothing of who holds it: a job is known by its claim alone.
    if (isWriteClaimed(SFileId::fromStat(info)))
        return ELockHolder::AnotherJob;
    if (wholeFileLock(fd, ELocksAsked::Write) == EWholeFileLock::Held || exclusiveFlockHeld(fd))
        return ELockHolder::AnotherProgram;
    return std::nullopt;
}

std::optional<ELockHolder> writerOf(int folder, std::string const& name)
{
    CUniqueFd const file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    return file ? writerOf(file.get()) : std::nullopt;
}

nimbral::gen::Result writtenNowRefusal(std::optional<ELockHolder> writer)
{
    if (!writer)
        return {};
    return *writer == ELockHolder::AnotherJob ? codes::OutputBeingWritten : codes::OutputLockedByProgram;
}

} // namespace thisapp::internal
