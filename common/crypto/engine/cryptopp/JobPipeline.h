#pragma once

#include "err/Result.h"
#include "io/Stream.h"
#include "thread/Runnable.h"
#include "thread/Thread.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace nimbral::cryptopp::internal {

// Moves a job's bytes between its streams and its enciphering thread: a read-ahead thread fills a small ring of
// chunks from the input while a write-behind thread writes the enciphered chunks in order, so that a job runs at
// the speed of its cipher or of its files, whichever is slower, instead of at the sum of both. The ring is never
// larger than the job, so a small file costs what its bytes cost. The job's thread takes the chunks one by one in
// input order and hands each one back enciphered. Both threads have ended when finish returns or the object is
// destroyed; nothing of the job outlives it.
class JobPipeline : private thread::IRunnable
{
public:
    // The chunk the job's thread holds: length input bytes at input + offset (the offset bytes in front belong to
    // the loop, such as the header of the first chunk) in a buffer of capacity bytes, and an output buffer of the
    // same capacity. The bytes past offset + length hold whatever the ring held before: the loop fills what it
    // enciphers.
    struct Chunk
    {
        std::uint8_t* input = nullptr;
        std::int64_t offset = 0;
        std::int64_t length = 0;
        std::uint8_t* output = nullptr;
        std::int64_t capacity = 0;
    };

    JobPipeline(io::internal::IIStream<char>& in, io::internal::IOStream<char>& out);
    // Ends both threads without waiting for the writes still queued: a job that ends by an exception or a failure
    // needs none of them.
    ~JobPipeline() override;
    JobPipeline(JobPipeline const&) = delete;
    JobPipeline& operator=(JobPipeline const&) = delete;

    // Allocates the ring for chunks of chunkLength bytes and starts both threads. The reader reads readLength bytes,
    // leaving firstOffset bytes free in front of the first chunk; every chunk but the first and the last is full.
    // jobLength (more than firstOffset) is the most bytes the job's chunks hold together, the first offset and the
    // fill of the last chunk included: the ring and its chunks are no larger, and the reader never reads past it.
    // The thread's own {5,303} when a thread could not be started.
    gen::Result2 start(
        std::uint64_t chunkLength, std::int64_t readLength, std::int64_t firstOffset, std::uint64_t jobLength);

    // Lets the reader go on up to readLength input bytes in all; a shorter length than before changes nothing.
    void extendRead(std::int64_t readLength);

    // Waits for the next chunk. A failed read gives {{5,60}, the input's error}, with the bytes read before the
    // failure in chunk.length; a write that failed meanwhile comes first, as the earlier chunks were due first.
    gen::Result2 next(Chunk& chunk);

    // Hands count bytes of the held chunk's output, from offset from, to the writer; {{5,61}, the output's error}
    // when a write has failed already.
    gen::Result2 write(std::int64_t from, std::int64_t count);

    // Waits until every byte handed over has been written; the first write failure, if any.
    gen::Result2 drain();

    // Writes everything handed over and ends both threads. Success only when the last byte is written.
    gen::Result2 finish();

private:
    struct Slot
    {
        std::int64_t offset = 0;
        std::int64_t length = 0;
        gen::Result2 readResult;
        std::exception_ptr readException;
        std::int64_t writeFrom = 0;
        std::int64_t writeCount = 0;
    };

    // The ids the two threads run under, which tell run what to do.
    enum EThreadId : unsigned long
    {
        kReaderId = 1,
        kWriterId = 2
    };

    gen::Result run(unsigned long threadId, long long param) override;
    void allocateRing(std::uint64_t chunkLength, std::uint64_t jobLength);
    void readAhead();
    void writeBehind();
    bool readSlot(std::uint64_t index, std::int64_t offset, std::int64_t length);
    // True when the bytes to write of chunk index follow those of the chunk before it in the ring, so that one
    // write takes both: fewer and larger writes for the same bytes.
    bool followsInMemory(std::uint64_t index) const;
    // Writes the bytes of the chunks first to end (exclusive), which follow one another in memory, in one go.
    gen::Result2 writeSlots(std::uint64_t first, std::uint64_t end);
    std::uint64_t slotStart(std::uint64_t index) const { return index % m_slots.size() * m_chunkLength; }
    // A chunk's bytes: a whole chunk, or less in the last slot of a ring that holds the whole job.
    std::uint64_t capacityOf(std::uint64_t index) const;
    std::uint8_t* inputOf(std::uint64_t index) { return m_ring.get() + slotStart(index); }
    std::uint8_t* outputOf(std::uint64_t index) { return m_ring.get() + m_ringBytes + slotStart(index); }
    // The result of a failed write, or the exception it threw; empty while every write succeeded. Call with the lock
    // held.
    gen::Result2 writeFailure() const;
    void stopThreads(bool abandonWrites);

    io::internal::IIStream<char>& m_in;
    io::internal::IOStream<char>& m_out;
    std::uint64_t m_chunkLength = 0;
    std::vector<Slot> m_slots;
    // Chunks a sleeping thread waits for before it is woken, and the most one write takes.
    std::uint64_t m_batch = 1;
    // The input side of the ring, then its output side, m_ringBytes each. Left as allocated: every byte the job
    // enciphers or writes was read or filled first, so clearing the ring would only cost time.
    std::unique_ptr<std::uint8_t[]> m_ring;
    std::uint64_t m_ringBytes = 0;
    // The most input bytes the reader may read in all.
    std::int64_t m_readLimit = 0;
    thread::Thread m_reader;
    thread::Thread m_writer;

    // Everything below is guarded by m_mutex. Chunks are counted from the start of the job: m_read chunks have been
    // read, m_handed enciphered and handed to the writer, m_written written; a slot is reused once it is written.
    std::mutex m_mutex;
    std::condition_variable m_readerWake;
    std::condition_variable m_loopWake;
    std::condition_variable m_writerWake;
    std::uint64_t m_read = 0;
    std::uint64_t m_handed = 0;
    std::uint64_t m_written = 0;
    std::int64_t m_readPosition = 0;
    std::int64_t m_readLength = 0;
    std::int64_t m_firstOffset = 0;
    bool m_draining = false;
    bool m_closing = false;
    bool m_abandon = false;
    gen::Result2 m_writeResult;
    std::exception_ptr m_writeException;
};

} // namespace nimbral::cryptopp::internal
