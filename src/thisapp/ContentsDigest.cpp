#include "thisapp/ContentsDigest.h"

#include "file/StringUtils.h"

#include <cryptopp/sha.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

namespace thisapp::internal {

namespace {

using SChunkDigest = std::array<CryptoPP::byte, CryptoPP::SHA256::DIGESTSIZE>;

constexpr std::size_t kBlockBytes = 1 << 20;

// The SHA-256 digest of kDigestChunkBytes zeros: that of a stretch that is all hole, which is therefore never hashed.
constexpr SChunkDigest kZeroStretchDigest
    = {0xbb, 0x9f, 0x8d, 0xf6, 0x14, 0x74, 0xd2, 0x5e, 0x71, 0xfa, 0x00, 0x72, 0x23, 0x18, 0xcd, 0x38, 0x73, 0x96, 0xca,
        0x17, 0x36, 0x60, 0x5e, 0x12, 0x48, 0x82, 0x1c, 0xc0, 0xde, 0x3d, 0x3a, 0xf8};

// Hashes count zeros: the part of a hole within a stretch.
void hashZeros(CryptoPP::SHA256& hash, off_t count)
{
    static std::array<CryptoPP::byte, 1 << 16> const zeros{};
    for (; count > 0; count -= static_cast<off_t>(zeros.size()))
        hash.Update(zeros.data(), static_cast<std::size_t>(std::min<off_t>(count, zeros.size())));
}

// Threads that are told to end (through ended) and joined however the scope is left, an exception included.
class CEndedThreads
{
public:
    explicit CEndedThreads(std::atomic<bool>& ended)
        : m_ended(ended)
    { }
    ~CEndedThreads() { endAll(); }
    CEndedThreads(CEndedThreads const&) = delete;
    CEndedThreads& operator=(CEndedThreads const&) = delete;

    // Starts fn on a thread of its own; false where the system gives no more threads.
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

    bool none() const { return m_threads.empty(); }

    void endAll()
    {
        m_ended = true;
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    std::atomic<bool>& m_ended;
    std::vector<std::thread> m_threads;
};

std::size_t stretchCount(off_t size)
{
    return static_cast<std::size_t>((size + kDigestChunkBytes - 1) / kDigestChunkBytes);
}

} // namespace

CDigestedCopy::CDigestedCopy(int from, int to, off_t size, std::vector<SByteRange> data, unsigned mostThreads)
    : m_from(from)
    , m_to(to)
    , m_size(size)
    , m_mostThreads(mostThreads)
    , m_digests(stretchCount(size), kZeroStretchDigest)
{
    // Each range cut where the stretches of the digest meet; a stretch none of which is reached stays a hole.
    for (SByteRange const& range : data) {
        for (off_t at = std::max<off_t>(range.begin, 0); at < std::min(range.end, size);) {
            auto const index = static_cast<std::size_t>(at / kDigestChunkBytes);
            off_t const end = std::min({range.end, size, static_cast<off_t>(index + 1) * kDigestChunkBytes});
            if (m_stretches.empty() || m_stretches.back().index != index)
                m_stretches.push_back({index, {}});
            m_stretches.back().data.push_back({at, end});
            at = end;
        }
    }
    // A shorter last stretch that is all hole has a digest of its own.
    std::size_t const last = m_digests.size() - 1;
    off_t const lastLength = size - static_cast<off_t>(last) * kDigestChunkBytes;
    bool const lastIsHole = m_stretches.empty() || m_stretches.back().index != last;
    if (!m_digests.empty() && lastLength != kDigestChunkBytes && lastIsHole) {
        CryptoPP::SHA256 zeros;
        hashZeros(zeros, lastLength);
        zeros.Final(m_digests.back().data());
    }
}

CDigestedCopy::~CDigestedCopy() = default;

int CDigestedCopy::run(std::function<int(off_t bytes)> const& afterBlocks)
{
    unsigned const cores = std::max(1u, std::thread::hardware_concurrency());
    std::size_t const wanted = std::min<std::size_t>({cores, m_mostThreads, m_stretches.size()});
    CEndedThreads threads(m_ended);
    for (std::size_t started = 0; started < wanted; ++started) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_running;
        }
        if (!threads.start([this] { work(); })) {
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_running;
            break;
        }
    }
    int err = 0;
    if (threads.none() && !m_stretches.empty()) {
        m_inlineTold = &afterBlocks;
        work();
        m_inlineTold = nullptr;
    } else {
        err = waitAndTell(afterBlocks);
    }
    threads.endAll();
    std::lock_guard<std::mutex> lock(m_mutex);
    return err != 0 ? err : m_failure;
}

// Tells afterBlocks what the threads copied, as they copy it, until they are done or something ends the copy.
int CDigestedCopy::waitAndTell(std::function<int(off_t bytes)> const& afterBlocks)
{
    off_t told = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_copiedMore.wait(lock, [&] { return m_copied != told || m_failure != 0 || m_running == 0; });
        if (m_failure != 0)
            return 0;
        off_t const more = m_copied - told;
        told = m_copied;
        bool const done = m_running == 0;
        lock.unlock();
        int const err = more > 0 ? afterBlocks(more) : 0;
        if (err != 0) {
            m_ended = true;
            return err;
        }
        if (done)
            return 0;
        lock.lock();
    }
}

// Takes the next stretch not yet taken, until none is left or the copy ended.
void CDigestedCopy::work()
{
    std::vector<char> buffer(kBlockBytes);
    for (std::size_t next = m_next++; next < m_stretches.size() && !m_ended; next = m_next++) {
        int const err = copyStretch(m_stretches[next], buffer);
        if (err != 0) {
            fail(err);
            break;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_inlineTold == nullptr)
        --m_running;
    m_copiedMore.notify_one();
}

// One stretch into the copy and into its digest, block by block, holes as zeros. 0, an errno, or ECANCELED where the
// copy ended meanwhile.
int CDigestedCopy::copyStretch(SStretch const& stretch, std::vector<char>& buffer)
{
    off_t at = static_cast<off_t>(stretch.index) * kDigestChunkBytes;
    off_t const end = std::min(m_size, at + kDigestChunkBytes);
    CryptoPP::SHA256 hash;
    for (SByteRange const& range : stretch.data) {
        hashZeros(hash, range.begin - at);
        int const err = readRange(m_from, range, buffer, [&](off_t offset, std::size_t bytes) {
            if (m_to >= 0) {
                int const written = writeAll(m_to, buffer.data(), bytes, offset);
                if (written != 0)
                    return written;
            }
            hash.Update(reinterpret_cast<CryptoPP::byte const*>(buffer.data()), bytes);
            return tell(static_cast<off_t>(bytes)) ? 0 : ECANCELED;
        });
        if (err != 0)
            return err;
        at = range.end;
    }
    hashZeros(hash, end - at);
    hash.Final(m_digests[stretch.index].data());
    return 0;
}

// Tells the caller of a block copied: false where the copy is to end.
bool CDigestedCopy::tell(off_t bytes)
{
    if (m_inlineTold != nullptr) {
        int const err = (*m_inlineTold)(bytes);
        if (err != 0) {
            fail(err);
            m_ended = true;
        }
        return err == 0;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_copied += bytes;
    m_copiedMore.notify_one();
    return !m_ended;
}

// The first failure is the copy's; every thread stops at its next block.
void CDigestedCopy::fail(int err)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_failure == 0)
        m_failure = err;
    m_ended = true;
    m_copiedMore.notify_one();
}

std::string CDigestedCopy::digest() const
{
    CryptoPP::SHA256 whole;
    for (SChunkDigest const& digest : m_digests)
        whole.Update(digest.data(), digest.size());
    SChunkDigest digest{};
    whole.Final(digest.data());
    return nimbral::str::lowerHex(digest.data(), digest.size());
}

int contentsDigest(int fd, off_t size, std::function<bool()> const& stopRequested, std::string& digest)
{
    auto const stopped = [&stopRequested] { return stopRequested && stopRequested(); };
    if (stopped())
        return ECANCELED;
    CDigestedCopy reading(fd, -1, size, {{0, size}});
    int const err = reading.run([&stopped](off_t) { return stopped() ? ECANCELED : 0; });
    if (err != 0)
        return err;
    // The threads may have read every block before the last ask: a stop is heard all the same.
    if (stopped())
        return ECANCELED;
    digest = reading.digest();
    return 0;
}

void CRunningDigest::add(char const* bytes, std::size_t count)
{
    while (count > 0) {
        off_t const inStretch = m_size % kDigestChunkBytes;
        std::size_t const taken
            = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(count), kDigestChunkBytes - inStretch));
        m_stretch.Update(reinterpret_cast<CryptoPP::byte const*>(bytes), taken);
        m_size += static_cast<off_t>(taken);
        bytes += taken;
        count -= taken;
        if (m_size % kDigestChunkBytes == 0) {
            m_digests.emplace_back();
            m_stretch.Final(m_digests.back().data());
        }
    }
}

std::string CRunningDigest::digest() const
{
    CryptoPP::SHA256 whole;
    for (auto const& digest : m_digests)
        whole.Update(digest.data(), digest.size());
    // The last stretch, shorter than the others, where one was begun.
    if (m_size % kDigestChunkBytes != 0) {
        CryptoPP::SHA256 last = m_stretch;
        SChunkDigest digest{};
        last.Final(digest.data());
        whole.Update(digest.data(), digest.size());
    }
    SChunkDigest digest{};
    whole.Final(digest.data());
    return nimbral::str::lowerHex(digest.data(), digest.size());
}

long CDigestingStream::write(char const* data, long len)
{
    long const taken = m_to.write(data, len);
    if (m_on && taken > 0)
        m_written.add(data, static_cast<std::size_t>(taken));
    return taken;
}

bool isDigestText(std::string const& text)
{
    return nimbral::str::isLowerHex(text, 2 * CryptoPP::SHA256::DIGESTSIZE);
}

} // namespace thisapp::internal
