#pragma once

#include "err/Result.h"
#include "logger/LogAppender.h"
#include "logger/LogLine.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"
#include "sync/Signal.h"
#include "thread/Runnable.h"
#include "thread/Thread.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace nimbral::logger {

// The log file: records are queued by the logging threads and written by a writer thread of its own (id 100),
// which looks at the queue about 100 ms after a line arrives and at least every 10 seconds. The bytes of the
// UTF-8 lines are written as they are, one line per record. A file that has grown beyond maxFileSize is started
// afresh before the next batch (no backup is kept). Only a regular file is written (a link is followed to one); a
// pipe, device or anything else at the path is not opened for writing. Nothing here reports a failed write to the
// code that logs: lines that cannot be written are dropped. The one exception is a file another program holds a
// lease on (a read lease: Samba's oplocks, a backup tool): the open that fails on it has asked the holder to let go,
// so the lines wait in the queue and the writer opens again every io::kLeaseRetryStep (LeaseWait.h) until it gets
// through (or, once stopped, gives up: see the destructor).
class LogAppenderUtf8File : public internal::LogAppender<char>, private thread::IRunnable
{
public:
    static constexpr std::uint64_t kMaxFileSize = 20000000;
    static constexpr std::size_t kMaxQueuedLines = 10000;
    static constexpr unsigned long kWriterThreadId = 100;
    // How long a stop waits at most for a lease's holder.
    static constexpr unsigned long kStopLeaseWaitMs = 500;

    LogAppenderUtf8File(unsigned long long id, std::string const& filePath);
    // Stops the writer after it has written what is queued, then closes the file. A lease holder that has not let go
    // within kStopLeaseWaitMs of the stop costs the lines still queued, not the stop.
    ~LogAppenderUtf8File() override;

    // Launches the writer: {0,0}, also when it already runs, or the thread's own start failure. The file is opened
    // (its folder made) by the first batch the writer writes; a file that cannot be opened drops that batch.
    gen::Result start();

    // Queues the record; dropped once stopped or while kMaxQueuedLines lines are waiting.
    void append(std::time_t time, unsigned long long pid, unsigned long long threadId, int level, char const* tag,
        char const* text) override;
    bool autoDelete() override { return true; }

private:
    using Batch = std::vector<internal::LogLine<char>>;

    // What writeQueued did.
    enum class EQueued
    {
        Empty, // nothing was queued
        Written, // the batch was written, or dropped
        Held, // the file is held by a lease: the batch is back at the head of the queue
    };

    gen::Result run(unsigned long threadId, long long param) override;

    bool isStopped();
    // Writes whatever is queued.
    EQueued writeQueued();
    // Once stopped: writes what is queued, waiting at most kStopLeaseWaitMs for a lease holder; then the lines still
    // queued are dropped.
    void writeAtStop();
    // False when the file is held by a lease: nothing was written.
    bool writeBatch(Batch const& batch);
    // With the file lock held.
    bool isOverSize() const;
    void openFile(bool overSize, bool& leased);

    sync::Locker m_stoppedLock;
    bool m_stopped = false;
    sync::Signal m_signal;
    thread::Thread m_thread;
    sync::internal::SafeData<sync::Locker, Batch> m_queue;
    std::FILE* m_file = nullptr;
    sync::Locker m_fileLock;
    const std::string m_filePath;
    const std::uint64_t m_maxFileSize = kMaxFileSize;
    std::string m_lineBuffer;
};

} // namespace nimbral::logger
