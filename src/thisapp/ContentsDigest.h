#pragma once

#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace thisapp::internal {

// The digest the contents marks (ContentsMarks.h) tell a file's contents by: SHA-256 over the SHA-256 digests of its
// stretches of kDigestChunkBytes in order (the last one shorter), as 64 lowercase hexadecimal digits. The stretches
// are hashed on several threads at once, so that a large file costs little more than reading it; two files have the
// same digest only where every stretch, and so the whole, is the same. A hole counts as the zeros it reads as.
constexpr off_t kDigestChunkBytes = off_t(4) << 20;

// The digest of the first size bytes of the file open for reading as fd, read with pread (the file offset is left
// alone). stopRequested, asked on the calling thread only (before, between its blocks and after), ends it. 0, the
// errno of a read that failed (EIO where the file ends before size), or ECANCELED on a stop.
int contentsDigest(int fd, off_t size, std::function<bool()> const& stopRequested, std::string& digest);

// The digest of the very bytes a caller reads (to copy them, say), handed over block by block and hashed on threads
// of its own while the caller goes on, so that it costs the caller little more than its own work and tells what the
// caller read, whatever else wrote the file meanwhile. What no block covers is a hole, and counts as zeros: a stretch
// that is all hole costs nothing. Where the system gives no thread, the caller's own thread hashes each block as it
// is handed over. Ended, and its threads joined, when the object ends.
class CDigestAlongside
{
public:
    // The digest of size bytes, handed over in blocks of at most blockBytes.
    CDigestAlongside(off_t size, std::size_t blockBytes);
    ~CDigestAlongside();
    CDigestAlongside(CDigestAlongside const&) = delete;
    CDigestAlongside& operator=(CDigestAlongside const&) = delete;

    // Hands over the first count bytes of block, the contents from offset on, in exchange for a buffer of the same
    // length (waiting for one while every buffer is still being hashed). Blocks come in the order of their offsets
    // and do not overlap; the stretches between them are holes.
    void hand(off_t offset, std::vector<char>& block, std::size_t count);

    // Waits for the digest of what was handed over, asking stopRequested before the wait and now and then while it
    // lasts: 0, ECANCELED on a stop, or EINVAL where a block came out of order or beyond size.
    int finish(std::function<bool()> const& stopRequested, std::string& digest);

private:
    class CWork;
    std::unique_ptr<CWork> m_work;
};

// Whether text is a digest as contentsDigest writes it.
bool isDigestText(std::string const& text);

} // namespace thisapp::internal
