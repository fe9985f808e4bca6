#pragma once

#include "io/Stream.h"
#include "thisapp/FileRanges.h"

#include <cryptopp/sha.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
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

// Copies the stretches of a file that hold data into another file, at the same offsets, and takes the digest of the
// very bytes it wrote: each block is read once, for the copy and for the digest both, so that the digest tells what
// the copy holds, whatever else wrote the file meanwhile. What lies between the stretches is a hole, skipped by the
// copy and counted as zeros by the digest; a stretch of the digest that is all hole costs nothing. The stretches of
// the digest are copied and hashed on several threads at once, so that the digest costs the copy little or nothing;
// where the system gives no thread, the calling thread does the work.
class CDigestedCopy
{
public:
    // More threads than this win nothing: the reads meet in the file system.
    static constexpr unsigned kMostThreads = 8;

    // data: the stretches of from's first size bytes that hold data, in order; to: the file written, or -1 where
    // only the digest is wanted. Both must stay open until the object ends. mostThreads: the most threads it starts
    // (0: none, the calling thread doing the work as where the system gives no thread).
    CDigestedCopy(int from, int to, off_t size, std::vector<SByteRange> data, unsigned mostThreads = kMostThreads);
    ~CDigestedCopy();
    CDigestedCopy(CDigestedCopy const&) = delete;
    CDigestedCopy& operator=(CDigestedCopy const&) = delete;

    // Copies, telling afterBlocks on the calling thread how many more bytes are copied as blocks are done; what it
    // gives other than 0 ends the copy (the threads are told to stop, and joined). 0, the errno of a read or write
    // that failed (EIO where from ends early), or what afterBlocks gave.
    int run(std::function<int(off_t bytes)> const& afterBlocks);

    // The digest of what run copied, once it gave 0.
    std::string digest() const;

private:
    // A stretch of the digest and the data in it.
    struct SStretch
    {
        std::size_t index = 0;
        std::vector<SByteRange> data;
    };

    void work();
    int copyStretch(SStretch const& stretch, std::vector<char>& buffer);
    bool tell(off_t bytes);
    void fail(int err);
    int waitAndTell(std::function<int(off_t bytes)> const& afterBlocks);

    int const m_from;
    int const m_to;
    off_t const m_size;
    unsigned const m_mostThreads;
    // Each stretch of the digest that holds data, with its data; the others are holes.
    std::vector<SStretch> m_stretches;
    std::vector<std::array<unsigned char, 32>> m_digests;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_ended{false};

    std::mutex m_mutex;
    std::condition_variable m_copiedMore;
    // Under m_mutex.
    off_t m_copied = 0;
    int m_failure = 0;
    std::size_t m_running = 0;
    // Set where no thread was given: the working thread is the caller's, which tells afterBlocks itself.
    std::function<int(off_t bytes)> const* m_inlineTold = nullptr;
};

// The digest of bytes as they are written one after another from a file's start, in contentsDigest's form, taken as
// they go by: what a job wrote, told without reading the file again.
class CRunningDigest
{
public:
    void add(char const* bytes, std::size_t count);
    // How many bytes were added.
    off_t size() const { return m_size; }
    // The digest of all that was added.
    std::string digest() const;

private:
    CryptoPP::SHA256 m_stretch;
    std::vector<std::array<unsigned char, 32>> m_digests;
    off_t m_size = 0;
};

// An output stream that passes every byte on to another one and, while on, takes the digest of the bytes that one took.
class CDigestingStream : public nimbral::io::internal::IOStream<char>
{
public:
    explicit CDigestingStream(nimbral::io::internal::IOStream<char>& to)
        : m_to(to)
    { }

    // From now on the bytes written are digested.
    void digest() { m_on = true; }
    // The digest of what was written since digest, or null where it was not asked for.
    CRunningDigest const* written() const { return m_on ? &m_written : nullptr; }

    long write(char const* data, long len) override;
    nimbral::gen::Result lastError() override { return m_to.lastError(); }

private:
    nimbral::io::internal::IOStream<char>& m_to;
    bool m_on = false;
    CRunningDigest m_written;
};

// Whether text is a digest as contentsDigest writes it.
bool isDigestText(std::string const& text);

} // namespace thisapp::internal
