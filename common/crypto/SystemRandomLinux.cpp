/*
 * Fills the buffer from getrandom, looping because one call may return fewer bytes than were asked
 * for.
 */
#include "crypto/SystemRandomLinux.h"

#include <cerrno>
#include <sys/random.h>

namespace nimbral::crypto {

int fillFromSystem(void* bytes, std::size_t count) noexcept
{
    auto* at = static_cast<unsigned char*>(bytes);
    for (std::size_t got = 0; got < count;) {
        ssize_t const drawn = ::getrandom(at + got, count - got, 0);
        // An interrupted call is retried instead of being reported as EINTR.
        if (drawn < 0 && errno == EINTR)
            continue;
        if (drawn < 0)
            return errno;
        got += static_cast<std::size_t>(drawn);
    }
    return 0;
}

} // namespace nimbral::crypto
