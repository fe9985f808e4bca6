#include "thisapp/ContentsDigest.h"

#include "file/StringUtils.h"

#include <cryptopp/sha.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace thisapp::internal {

namespace {

using SChunkDigest = std::array<CryptoPP::byte, CryptoPP::SHA256::DIGESTSIZE>;

constexpr std::size_t kReadBytes = 1 << 20;
// More threads than this win nothing: the reads meet in the file system.
constexpr unsigned kMostThreads = 8;

// The stretches of one file, hashed by whichever thread takes each next; the first failure ends every thread.
class CChunkHashing
{
public:
    CChunkHashing(int fd, off_t size)
        : m_fd(fd)
        , m_size(size)
        , m_digests(static_cast<std::size_t>((size + kDigestChunkBytes - 1) / kDigestChunkBytes))
    { }

    std::size_t chunks() const { return m_digests.size(); }

    // Hashes stretches until none is left or one failed; stopRequested, where given, is asked before each.
    void work(std::function<bool()> const& stopRequested = {})
    {
        std::vector<CryptoPP::byte> buffer(kReadBytes);
        for (std::size_t chunk = m_next++; chunk < m_digests.size() && m_failure == 0; chunk = m_next++) {
            if (stopRequested && stopRequested()) {
                fail(ECANCELED);
                return;
            }
            int const err = hash(chunk, buffer);
            if (err != 0) {
                fail(err);
                return;
            }
        }
    }

    int failure() const { return m_failure; }

    std::string hex() const
    {
        CryptoPP::SHA256 whole;
        for (SChunkDigest const& digest : m_digests)
            whole.Update(digest.data(), digest.size());
        SChunkDigest digest{};
        whole.Final(digest.data());
        return nimbral::str::lowerHex(digest.data(), digest.size());
    }

private:
    int hash(std::size_t chunk, std::vector<CryptoPP::byte>& buffer)
    {
        off_t const begin = static_cast<off_t>(chunk) * kDigestChunkBytes;
        off_t const end = std::min(m_size, begin + kDigestChunkBytes);
        CryptoPP::SHA256 digest;
        for (off_t at = begin; at < end;) {
            std::size_t const want = static_cast<std::size_t>(std::min<off_t>(end - at, buffer.size()));
            ssize_t const got = ::pread(m_fd, buffer.data(), want, at);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return errno;
            if (got == 0)
                return EIO;
            digest.Update(buffer.data(), static_cast<std::size_t>(got));
            at += got;
        }
        digest.Final(m_digests[chunk].data());
        return 0;
    }

    void fail(int err)
    {
        int none = 0;
        m_failure.compare_exchange_strong(none, err);
    }

    int const m_fd;
    off_t const m_size;
    // Each written by the one thread that took its stretch, read once every thread is joined.
    std::vector<SChunkDigest> m_digests;
    std::atomic<std::size_t> m_next{0};
    std::atomic<int> m_failure{0};
};

// Threads that are joined however the scope is left.
class CJoinedThreads
{
public:
    CJoinedThreads() = default;
    CJoinedThreads(CJoinedThreads const&) = delete;
    CJoinedThreads& operator=(CJoinedThreads const&) = delete;
    ~CJoinedThreads()
    {
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // Starts fn on a thread of its own; false where the system gives no more threads (the caller does the work).
    template <class Fn>
    bool start(Fn fn)
    {
        try {
            m_threads.emplace_back(fn);
            return true;
        } catch (std::system_error const&) {
            return false;
        }
    }

private:
    std::vector<std::thread> m_threads;
};

} // namespace

int contentsDigest(int fd, off_t size, std::function<bool()> const& stopRequested, std::string& digest)
{
    auto const stopped = [&stopRequested] { return stopRequested && stopRequested(); };
    if (stopped())
        return ECANCELED;
    CChunkHashing hashing(fd, size);
    {
        unsigned const cores = std::max(1u, std::thread::hardware_concurrency());
        std::size_t const helpers = std::min<std::size_t>({cores, kMostThreads, hashing.chunks()});
        CJoinedThreads threads;
        for (std::size_t started = 1; started < helpers && threads.start([&hashing] { hashing.work(); }); ++started) { }
        hashing.work(stopRequested);
    }
    if (hashing.failure() != 0)
        return hashing.failure();
    // The other threads may have taken every stretch before this one asked: a stop is heard all the same.
    if (stopped())
        return ECANCELED;
    digest = hashing.hex();
    return 0;
}

CDigestAlongside::CDigestAlongside(int fd, off_t size)
    : m_fd(fd)
    , m_size(size)
{
    try {
        m_done = std::async(std::launch::async, [this] {
            return contentsDigest(
                m_fd, m_size, [this] { return m_abandoned.load(); }, m_digest);
        });
    } catch (std::system_error const&) {
        // No thread to spare: finish does the work.
    }
}

CDigestAlongside::~CDigestAlongside()
{
    m_abandoned = true;
    if (m_done.valid())
        m_done.wait();
}

int CDigestAlongside::finish(std::function<bool()> const& stopRequested, std::string& digest)
{
    if (!m_done.valid())
        return contentsDigest(m_fd, m_size, stopRequested, digest);
    while (m_done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (stopRequested && stopRequested())
            m_abandoned = true;
    }
    int const err = m_done.get();
    if (err == 0)
        digest = m_digest;
    return err;
}

bool isDigestText(std::string const& text)
{
    return nimbral::str::isLowerHex(text, 2 * CryptoPP::SHA256::DIGESTSIZE);
}

} // namespace thisapp::internal
