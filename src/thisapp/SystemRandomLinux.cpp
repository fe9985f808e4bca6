/*
 * Fills a buffer with bytes from getrandom, calling it until every byte is drawn.
 */
#include "thisapp/SystemRandomLinux.h"

#include <cerrno>
#include <sys/random.h>
#include <system_error>

namespace thisapp::internal {

void fillFromSystem(void* bytes, std::size_t count)
{
    auto* at = static_cast<unsigned char*>(bytes);
    // A draw may return fewer bytes than asked, so the next call resumes at got.
    for (std::size_t got = 0; got < count;) {
        ssize_t const drawn = ::getrandom(at + got, count - got, 0);
        // A call interrupted by a signal draws nothing and is retried.
        if (drawn < 0 && errno == EINTR)
            continue;
        if (drawn < 0)
            throw std::system_error(errno, std::generic_category(), "getrandom");
        got += static_cast<std::size_t>(drawn);
    }
}

} // namespace thisapp::internal
