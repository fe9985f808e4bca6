#include "crypto/engine/cryptopp/JobPipeline.h"

#include "crypto/engine/EngineCodes.h"
#include "crypto/engine/cryptopp/JobSupport.h"

#include <algorithm>
#include <limits>

namespace nimbral::cryptopp::internal {

namespace codes = crypto::codes;

namespace {

// The ring holds about this many bytes of input and as many of output: room for the reader, the enciphering and the
// writer to each work on chunks of their own while another is held up for a moment, and small enough to keep the
// memory of a job small.
constexpr std::uint64_t kRingBytes = 1024 * 1024;
constexpr std::uint64_t kMinSlots = 2;
constexpr std::uint64_t kMaxSlots = 32;

} // namespace

JobPipeline::JobPipeline(io::internal::IIStream<char>& in, io::internal::IOStream<char>& out)
    : m_in(in)
    , m_out(out)
{ }

JobPipeline::~JobPipeline()
{
    stopThreads(true);
}

gen::Result2 JobPipeline::start(
    std::uint64_t chunkLength, std::int64_t readLength, std::int64_t firstOffset, std::uint64_t jobLength)
{
    allocateRing(chunkLength, jobLength);
    // A job of nearly 2^63 bytes (a sparse file can claim that much) has more chunk bytes than a signed length holds.
    m_readLimit = static_cast<std::int64_t>(std::min<std::uint64_t>(
        jobLength - static_cast<std::uint64_t>(firstOffset), std::numeric_limits<std::int64_t>::max()));
    m_readLength = std::min(readLength, m_readLimit);
    m_firstOffset = firstOffset;
    m_reader.setId(kReaderId);
    m_reader.setRunnable(this);
    m_writer.setId(kWriterId);
    m_writer.setRunnable(this);
    gen::Result launched = m_reader.start();
    if (launched.isOk())
        launched = m_writer.start();
    if (launched.isOk())
        return {};
    stopThreads(true);
    return {launched, {}};
}

// A job that fits in fewer chunks than the ring would hold gets a ring of just its own bytes: one short chunk for a
// small file, never a whole ring.
void JobPipeline::allocateRing(std::uint64_t chunkLength, std::uint64_t jobLength)
{
    m_chunkLength = std::min(chunkLength, jobLength);
    std::uint64_t slots = std::clamp(kRingBytes / m_chunkLength, kMinSlots, kMaxSlots);
    m_ringBytes = slots * m_chunkLength;
    if (m_ringBytes >= jobLength) {
        slots = (jobLength + m_chunkLength - 1) / m_chunkLength;
        m_ringBytes = jobLength;
    }
    m_slots.assign(slots, {});
    m_batch = std::max<std::uint64_t>(1, slots / 4);
    m_ring.reset(new std::uint8_t[2 * m_ringBytes]);
}

std::uint64_t JobPipeline::capacityOf(std::uint64_t index) const
{
    return std::min(m_chunkLength, m_ringBytes - slotStart(index));
}

gen::Result JobPipeline::run(unsigned long threadId, long long /*param*/)
{
    if (threadId == kReaderId)
        readAhead();
    else
        writeBehind();
    return {};
}

void JobPipeline::extendRead(std::int64_t readLength)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_readLength = std::max(m_readLength, std::min(readLength, m_readLimit));
    }
    m_readerWake.notify_one();
}

gen::Result2 JobPipeline::next(Chunk& chunk)
{
    std::uint64_t index = 0;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A loop that asks for more than it let the reader read gets a read failure rather than a wait forever.
        auto const nothingMore = [&] { return m_read == m_handed && m_read > 0 && m_readPosition >= m_readLength; };
        m_loopWake.wait(lock,
            [&] { return m_read > m_handed || m_writeResult.isSet() || m_writeException != nullptr || nothingMore(); });
        if (m_writeResult.isSet() || m_writeException != nullptr)
            return writeFailure();
        if (m_read == m_handed)
            return codes::failure(codes::ReadFailed);
        index = m_handed;
    }

    Slot const& slot = m_slots[index % m_slots.size()];
    chunk = {inputOf(index), slot.offset, slot.length, outputOf(index), static_cast<std::int64_t>(capacityOf(index))};
    if (!slot.readResult.isSet() && slot.readException == nullptr)
        return {};
    gen::Result2 const written = drain();
    if (written.isSet())
        return written;
    if (slot.readException != nullptr)
        std::rethrow_exception(slot.readException);
    return slot.readResult;
}

gen::Result2 JobPipeline::write(std::int64_t from, std::int64_t count)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_writeResult.isSet() || m_writeException != nullptr)
            return writeFailure();
        Slot& slot = m_slots[m_handed % m_slots.size()];
        slot.writeFrom = from;
        slot.writeCount = count;
        ++m_handed;
        // The writer sleeps until a batch of chunks waits for it, so that it is woken once per many chunks.
        if (m_handed - m_written < m_batch)
            return {};
    }
    m_writerWake.notify_one();
    return {};
}

gen::Result2 JobPipeline::drain()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_draining = true;
    lock.unlock();
    m_writerWake.notify_one();
    lock.lock();
    m_loopWake.wait(
        lock, [&] { return m_written == m_handed || m_writeResult.isSet() || m_writeException != nullptr; });
    m_draining = false;
    return writeFailure();
}

gen::Result2 JobPipeline::finish()
{
    gen::Result2 const result = drain();
    stopThreads(false);
    return result;
}

gen::Result2 JobPipeline::writeFailure() const
{
    if (m_writeException != nullptr)
        std::rethrow_exception(m_writeException);
    return m_writeResult;
}

void JobPipeline::stopThreads(bool abandonWrites)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        m_abandon = m_abandon || abandonWrites;
    }
    m_readerWake.notify_one();
    m_writerWake.notify_one();
    m_reader.wait();
    m_writer.wait();
}

void JobPipeline::readAhead()
{
    std::uint64_t const slots = m_slots.size();
    for (;;) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The first chunk is always read, even when it holds no input (a chunk that is all header). A reader that
        // found the ring full waits until a batch of slots is free again.
        m_readerWake.wait(lock, [&] {
            return m_closing || ((m_read == 0 || m_readPosition < m_readLength) && m_read - m_written < slots);
        });
        if (m_closing)
            return;
        std::uint64_t const index = m_read;
        std::int64_t const offset = index == 0 ? m_firstOffset : 0;
        std::int64_t const length
            = std::min(static_cast<std::int64_t>(capacityOf(index)) - offset, m_readLength - m_readPosition);
        lock.unlock();
        bool const complete = readSlot(index, offset, length);
        lock.lock();
        m_readPosition += m_slots[index % slots].length;
        ++m_read;
        // The loop sleeps until a batch of chunks is ready, or until no more will come for now.
        bool const pausing = !complete || m_readPosition >= m_readLength;
        bool const wakeLoop = pausing || m_read - m_handed >= m_batch;
        lock.unlock();
        if (wakeLoop)
            m_loopWake.notify_one();
        if (!complete)
            return;
    }
}

bool JobPipeline::readSlot(std::uint64_t index, std::int64_t offset, std::int64_t length)
{
    Slot& slot = m_slots[index % m_slots.size()];
    slot.offset = offset;
    slot.length = 0;
    slot.readResult = {};
    slot.readException = nullptr;
    try {
        slot.readResult = readExactly(m_in, inputOf(index) + offset, length, slot.length);
    } catch (...) {
        // Whatever the stream throws reaches the job's thread when it takes this chunk, as if it had read it itself.
        slot.readException = std::current_exception();
    }
    return !slot.readResult.isSet() && slot.readException == nullptr;
}

void JobPipeline::writeBehind()
{
    std::uint64_t const slots = m_slots.size();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_writerWake.wait(lock, [&] {
            std::uint64_t const queued = m_handed - m_written;
            return m_abandon || m_closing || queued >= m_batch || (queued > 0 && m_draining);
        });
        while (!m_abandon && m_written < m_handed) {
            // At most a batch in one write, so that the reader gets slots back while the writing goes on.
            std::uint64_t const first = m_written;
            std::uint64_t end = first + 1;
            while (end < m_handed && end - first < m_batch && followsInMemory(end))
                ++end;
            lock.unlock();
            gen::Result2 result;
            std::exception_ptr exception;
            try {
                result = writeSlots(first, end);
            } catch (...) {
                exception = std::current_exception();
            }
            lock.lock();
            if (result.isSet() || exception != nullptr) {
                // The job ends at its next step; nothing after a failed write is written.
                m_writeResult = result;
                m_writeException = exception;
                lock.unlock();
                m_loopWake.notify_one();
                return;
            }
            m_written = end;
            bool const wakeReader = slots - (m_read - m_written) >= m_batch;
            bool const wakeLoop = m_draining && m_written == m_handed;
            lock.unlock();
            if (wakeReader)
                m_readerWake.notify_one();
            if (wakeLoop)
                m_loopWake.notify_one();
            lock.lock();
        }
        if (m_abandon || m_closing)
            return;
    }
}

bool JobPipeline::followsInMemory(std::uint64_t index) const
{
    Slot const& previous = m_slots[(index - 1) % m_slots.size()];
    return index % m_slots.size() != 0 && m_slots[index % m_slots.size()].writeFrom == 0
        && previous.writeFrom + previous.writeCount == static_cast<std::int64_t>(m_chunkLength);
}

gen::Result2 JobPipeline::writeSlots(std::uint64_t first, std::uint64_t end)
{
    Slot const& head = m_slots[first % m_slots.size()];
    Slot const& tail = m_slots[(end - 1) % m_slots.size()];
    std::uint8_t const* from = outputOf(first) + head.writeFrom;
    std::uint8_t const* to = outputOf(end - 1) + tail.writeFrom + tail.writeCount;
    return writeAll(m_out, from, to - from);
}

} // namespace nimbral::cryptopp::internal
