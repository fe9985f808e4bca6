#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <sys/types.h>

namespace thisapp::internal {

// The digest the contents marks (ContentsMarks.h) tell a file's contents by: SHA-256 over the SHA-256 digests of its
// stretches of kDigestChunkBytes in order (the last one shorter), as 64 lowercase hexadecimal digits. The stretches
// are hashed on several threads at once, so that a large file costs little more than reading it; two files have the
// same digest only where every stretch, and so the whole, is the same. A hole counts as the zeros it reads as.
constexpr off_t kDigestChunkBytes = off_t(4) << 20;

// The digest of the first size bytes of the file open for reading as fd, read with pread (the file offset is left
// alone). stopRequested, asked on the calling thread only (before, between its stretches and after), ends it. 0, the
// errno of a read that failed (EIO where the file ends before size), or ECANCELED on a stop.
int contentsDigest(int fd, off_t size, std::function<bool()> const& stopRequested, std::string& digest);

// The digest of a file taken on threads of its own while the caller goes on (copies the same file, say), so that it
// costs little more time than the caller's own work. Ended, and waited for, when the object ends.
class CDigestAlongside
{
public:
    // The first size bytes of the file open for reading as fd, which must stay open until the object ends.
    CDigestAlongside(int fd, off_t size);
    ~CDigestAlongside();
    CDigestAlongside(CDigestAlongside const&) = delete;
    CDigestAlongside& operator=(CDigestAlongside const&) = delete;

    // Waits for the digest, asking stopRequested now and then: what contentsDigest gives (ECANCELED on a stop).
    int finish(std::function<bool()> const& stopRequested, std::string& digest);

private:
    int const m_fd;
    off_t const m_size;
    std::atomic<bool> m_abandoned{false};
    std::string m_digest;
    // Empty where the system gave no thread: finish then takes the digest itself.
    std::future<int> m_done;
};

// Whether text is a digest as contentsDigest writes it.
bool isDigestText(std::string const& text);

} // namespace thisapp::internal
