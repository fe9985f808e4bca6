#include "thisapp/ContentsDigest.h"

#include "file/StringUtils.h"

#include <cryptopp/sha.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace thisapp::internal {

namespace {

using SChunkDigest = std::array<CryptoPP::byte, CryptoPP::SHA256::DIGESTSIZE>;

constexpr std::size_t kReadBytes = 1 << 20;
// More threads than this win nothing: the copy they keep up with is one thread.
constexpr unsigned kMostThreads = 8;
// Buffers each hashing thread may have waiting: enough that the caller rarely waits, few enough that it runs at most
// a few blocks ahead of the hashing (its progress then tells the hashing too).
constexpr std::size_t kBuffersPerThread = 2;
constexpr std::size_t kNoStretch = std::numeric_limits<std::size_t>::max();
// How often a wait for the hashing threads asks for Stop.
constexpr std::chrono::milliseconds kStopPoll{50};

// The SHA-256 digest of kDigestChunkBytes zeros: that of a stretch that is all hole, which is therefore never hashed.
constexpr SChunkDigest kZeroStretchDigest
    = {0xbb, 0x9f, 0x8d, 0xf6, 0x14, 0x74, 0xd2, 0x5e, 0x71, 0xfa, 0x00, 0x72, 0x23, 0x18, 0xcd, 0x38, 0x73, 0x96, 0xca,
        0x17, 0x36, 0x60, 0x5e, 0x12, 0x48, 0x82, 0x1c, 0xc0, 0xde, 0x3d, 0x3a, 0xf8};

// Hashes count zeros, the part of a hole within a stretch that also holds data.
void hashZeros(CryptoPP::SHA256& hash, off_t count)
{
    static std::array<CryptoPP::byte, 1 << 16> const zeros{};
    for (; count > 0; count -= static_cast<off_t>(zeros.size()))
        hash.Update(zeros.data(), static_cast<std::size_t>(std::min<off_t>(count, zeros.size())));
}

// The part of a handed-over block that lies within one stretch.
struct SPiece
{
    std::size_t buffer = 0;
    std::size_t from = 0;
    std::size_t count = 0;
    off_t offset = 0;
};

// A buffer handed over, and how many pieces of it are still to be hashed.
struct SBuffer
{
    std::vector<char> bytes;
    std::size_t users = 0;
};

// What one hashing thread does: the stretches given to it, one at a time and each in order of its pieces.
struct SLane
{
    // Told of new pieces, and of the end.
    std::condition_variable wake;
    std::deque<SPiece> pieces;
    CryptoPP::SHA256 hash;
    std::size_t stretch = kNoStretch;
    // How far into the file the stretch is hashed.
    off_t at = 0;
};

std::size_t stretchOf(off_t offset)
{
    return static_cast<std::size_t>(offset / kDigestChunkBytes);
}

} // namespace

// The blocks handed over, hashed on the threads it started (the lanes), each stretch by the one lane that got its
// first piece, in turn, so that the stretches' hashing spreads over the threads as the copy goes.
class CDigestAlongside::CWork
{
public:
    CWork(off_t size, std::size_t blockBytes);
    ~CWork() { abandon(); }
    CWork(CWork const&) = delete;
    CWork& operator=(CWork const&) = delete;

    void hand(off_t offset, std::vector<char>& block, std::size_t count);
    int finish(std::function<bool()> const& stopRequested, std::string& digest);

private:
    void startThreads(std::size_t wanted);
    void run(SLane& lane);
    void hashPiece(SLane& lane, off_t offset, char const* bytes, std::size_t count);
    void closeStretch(SLane& lane);
    // The pieces of [offset, offset + count), one per stretch it spans, each told to visit(stretch, from, count).
    template <class Visit>
    void splitByStretch(off_t offset, std::size_t count, Visit visit);
    std::size_t laneOf(std::size_t stretch);
    bool waitForThreads(std::function<bool()> const& stopped);
    // Under m_mutex.
    void wakeLanes();
    void abandon();
    std::string hex();

    off_t const m_size;
    std::size_t const m_blockBytes;
    // Each written by the one lane that hashed its stretch, read once every thread ended.
    std::vector<SChunkDigest> m_digests;
    // Whether any piece of the stretch was handed over; a stretch none of which was is all hole.
    std::vector<bool> m_handed;
    std::vector<std::unique_ptr<SLane>> m_lanes;
    std::vector<std::thread> m_threads;

    std::mutex m_mutex;
    // Tells the caller that a buffer is free, or that a thread ended.
    std::condition_variable m_callerWake;
    // Under m_mutex: the buffers, the lanes' pieces and what follows.
    std::vector<SBuffer> m_buffers;
    std::vector<std::size_t> m_free;
    std::size_t m_running = 0;
    bool m_ended = false;
    bool m_abandoned = false;
    int m_failure = 0;
    off_t m_handedUpTo = 0;
    std::size_t m_lastStretch = kNoStretch;
    std::size_t m_lastLane = 0;
    std::size_t m_nextLane = 0;
};

CDigestAlongside::CWork::CWork(off_t size, std::size_t blockBytes)
    : m_size(size)
    , m_blockBytes(blockBytes)
    , m_digests(stretchOf(size + kDigestChunkBytes - 1))
    , m_handed(m_digests.size(), false)
{
    unsigned const cores = std::max(1u, std::thread::hardware_concurrency());
    startThreads(std::min<std::size_t>({cores, kMostThreads, m_digests.size()}));
    if (m_threads.empty())
        m_lanes.push_back(std::make_unique<SLane>());
}

// Where the system gives fewer threads, those it gave do the work; where it gives none, the caller's thread does.
void CDigestAlongside::CWork::startThreads(std::size_t wanted)
{
    m_threads.reserve(wanted);
    for (std::size_t started = 0; started < wanted; ++started) {
        m_lanes.push_back(std::make_unique<SLane>());
        try {
            m_threads.emplace_back([this, &lane = *m_lanes.back()] { run(lane); });
        } catch (std::system_error const&) {
            m_lanes.pop_back();
            break;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_running;
    }
    // Buffers are made as the blocks come, so that a small file takes little memory.
    m_buffers.resize(kBuffersPerThread * m_threads.size() + 1);
    for (std::size_t buffer = 0; buffer < m_buffers.size(); ++buffer)
        m_free.push_back(buffer);
}

void CDigestAlongside::CWork::hand(off_t offset, std::vector<char>& block, std::size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_failure != 0 || count == 0)
        return;
    if (offset < m_handedUpTo || count > block.size() || static_cast<off_t>(count) > m_size - offset) {
        m_failure = EINVAL;
        return;
    }
    m_handedUpTo = offset + static_cast<off_t>(count);
    if (m_threads.empty()) {
        lock.unlock();
        splitByStretch(offset, count, [&](std::size_t stretch, std::size_t from, std::size_t part) {
            m_handed[stretch] = true;
            hashPiece(*m_lanes.front(), offset + static_cast<off_t>(from), block.data() + from, part);
        });
        return;
    }
    m_callerWake.wait(lock, [this] { return !m_free.empty(); });
    std::size_t const buffer = m_free.back();
    m_free.pop_back();
    std::swap(m_buffers[buffer].bytes, block);
    splitByStretch(offset, count, [&](std::size_t stretch, std::size_t from, std::size_t part) {
        m_handed[stretch] = true;
        SLane& lane = *m_lanes[laneOf(stretch)];
        lane.pieces.push_back({buffer, from, part, offset + static_cast<off_t>(from)});
        lane.wake.notify_one();
        ++m_buffers[buffer].users;
    });
    lock.unlock();
    // The buffer given in exchange may be one not made yet.
    block.resize(m_blockBytes);
}

template <class Visit>
void CDigestAlongside::CWork::splitByStretch(off_t offset, std::size_t count, Visit visit)
{
    for (std::size_t from = 0; from < count;) {
        off_t const at = offset + static_cast<off_t>(from);
        std::size_t const stretch = stretchOf(at);
        off_t const stretchEnd = static_cast<off_t>(stretch + 1) * kDigestChunkBytes;
        std::size_t const part = static_cast<std::size_t>(std::min<off_t>(stretchEnd - at, count - from));
        visit(stretch, from, part);
        from += part;
    }
}

std::size_t CDigestAlongside::CWork::laneOf(std::size_t stretch)
{
    if (stretch != m_lastStretch) {
        m_lastStretch = stretch;
        m_lastLane = m_nextLane++ % m_threads.size();
    }
    return m_lastLane;
}

void CDigestAlongside::CWork::run(SLane& lane)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        lane.wake.wait(lock, [&] { return m_abandoned || m_ended || !lane.pieces.empty(); });
        if (m_abandoned)
            break;
        if (lane.pieces.empty()) {
            lock.unlock();
            closeStretch(lane);
            lock.lock();
            break;
        }
        SPiece const piece = lane.pieces.front();
        lane.pieces.pop_front();
        char const* const bytes = m_buffers[piece.buffer].bytes.data() + piece.from;
        lock.unlock();
        hashPiece(lane, piece.offset, bytes, piece.count);
        lock.lock();
        if (--m_buffers[piece.buffer].users == 0) {
            m_free.push_back(piece.buffer);
            m_callerWake.notify_one();
        }
    }
    --m_running;
    m_callerWake.notify_one();
}

// The piece's stretch is the lane's, or a later one: the stretch before it is then complete, up to its end in zeros.
void CDigestAlongside::CWork::hashPiece(SLane& lane, off_t offset, char const* bytes, std::size_t count)
{
    std::size_t const stretch = stretchOf(offset);
    if (stretch != lane.stretch) {
        closeStretch(lane);
        lane.stretch = stretch;
        lane.at = static_cast<off_t>(stretch) * kDigestChunkBytes;
    }
    hashZeros(lane.hash, offset - lane.at);
    lane.hash.Update(reinterpret_cast<CryptoPP::byte const*>(bytes), count);
    lane.at = offset + static_cast<off_t>(count);
}

void CDigestAlongside::CWork::closeStretch(SLane& lane)
{
    if (lane.stretch == kNoStretch)
        return;
    off_t const end = std::min(m_size, static_cast<off_t>(lane.stretch + 1) * kDigestChunkBytes);
    hashZeros(lane.hash, end - lane.at);
    lane.hash.Final(m_digests[lane.stretch].data());
    lane.stretch = kNoStretch;
}

int CDigestAlongside::CWork::finish(std::function<bool()> const& stopRequested, std::string& digest)
{
    auto const stopped = [&stopRequested] { return stopRequested && stopRequested(); };
    if (stopped() || !waitForThreads(stopped)) {
        abandon();
        return ECANCELED;
    }
    if (m_threads.empty())
        closeStretch(*m_lanes.front());
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
    if (m_failure != 0)
        return m_failure;
    // The threads may have hashed every stretch before the last ask: a stop is heard all the same.
    if (stopped())
        return ECANCELED;
    digest = hex();
    return 0;
}

// False where a stop was asked before the threads were done.
bool CDigestAlongside::CWork::waitForThreads(std::function<bool()> const& stopped)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ended = true;
    wakeLanes();
    while (!m_callerWake.wait_for(lock, kStopPoll, [this] { return m_running == 0; })) {
        lock.unlock();
        if (stopped())
            return false;
        lock.lock();
    }
    return true;
}

void CDigestAlongside::CWork::wakeLanes()
{
    for (std::unique_ptr<SLane> const& lane : m_lanes)
        lane->wake.notify_one();
}

void CDigestAlongside::CWork::abandon()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_abandoned = true;
        wakeLanes();
    }
    for (std::thread& thread : m_threads)
        thread.join();
    m_threads.clear();
}

// The stretches no piece reached are holes: a whole one has the known digest, a shorter last one is hashed here.
std::string CDigestAlongside::CWork::hex()
{
    CryptoPP::SHA256 whole;
    for (std::size_t stretch = 0; stretch < m_digests.size(); ++stretch) {
        if (!m_handed[stretch]) {
            off_t const length = std::min(kDigestChunkBytes, m_size - static_cast<off_t>(stretch) * kDigestChunkBytes);
            if (length == kDigestChunkBytes) {
                m_digests[stretch] = kZeroStretchDigest;
            } else {
                CryptoPP::SHA256 zeros;
                hashZeros(zeros, length);
                zeros.Final(m_digests[stretch].data());
            }
        }
        whole.Update(m_digests[stretch].data(), m_digests[stretch].size());
    }
    SChunkDigest digest{};
    whole.Final(digest.data());
    return nimbral::str::lowerHex(digest.data(), digest.size());
}

CDigestAlongside::CDigestAlongside(off_t size, std::size_t blockBytes)
    : m_work(std::make_unique<CWork>(size, blockBytes))
{ }

CDigestAlongside::~CDigestAlongside() = default;

void CDigestAlongside::hand(off_t offset, std::vector<char>& block, std::size_t count)
{
    m_work->hand(offset, block, count);
}

int CDigestAlongside::finish(std::function<bool()> const& stopRequested, std::string& digest)
{
    return m_work->finish(stopRequested, digest);
}

int contentsDigest(int fd, off_t size, std::function<bool()> const& stopRequested, std::string& digest)
{
    CDigestAlongside digesting(size, kReadBytes);
    std::vector<char> block(kReadBytes);
    for (off_t at = 0; at < size;) {
        if (stopRequested && stopRequested())
            return ECANCELED;
        std::size_t const want = static_cast<std::size_t>(std::min<off_t>(size - at, block.size()));
        ssize_t const got = ::pread(fd, block.data(), want, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return EIO;
        digesting.hand(at, block, static_cast<std::size_t>(got));
        at += got;
    }
    return digesting.finish(stopRequested, digest);
}

bool isDigestText(std::string const& text)
{
    return nimbral::str::isLowerHex(text, 2 * CryptoPP::SHA256::DIGESTSIZE);
}

} // namespace thisapp::internal
