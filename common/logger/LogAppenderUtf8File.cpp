#include "logger/LogAppenderUtf8File.h"

#include "file/PathUtils.h"
#include "io/Descriptor.h"
#include "io/LeaseWait.h"
#include "io/UniqueFd.h"
#include "logger/LogLineFormat.h"

#include <cerrno>
#include <chrono>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbral::logger {

namespace {

// The writer looks at the queue at least this often even when nobody signals it.
constexpr unsigned long kWriterWakeUpMs = 10000;

bool isDirectory(std::string const& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The log is written only to a regular file. A pipe at its path would hold the writer in open() until something
// reads it, and the program at its end with it; a device (the path linked to /dev/null to silence the log) is shared
// by every user. Looking first leaves such a path unopened; opening without blocking and asking what was opened
// covers a path that changed in between. The log names the user's files: only the owner may read it, so a file of
// the user's own that exists already is tightened too; another user's file (one root logs into) keeps its mode.
// Plain byte mode: the lines are UTF-8 already and go to the file unchanged.
// Opening without blocking has one more answer: a regular file that another program holds a lease on is not opened
// and leased is set (LeaseWait.h). That open has asked the holder to let go; the writer's loop, not this open, waits
// for it, so that the lines logged meanwhile queue and a stop is heard.
std::FILE* openPrivate(std::string const& path, int mode, bool& leased)
{
    leased = false;
    if (path::fileKind(path) == path::EFileKind::Other)
        return nullptr;
    io::CUniqueFd fd(io::openThroughLease(AT_FDCWD, path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | mode,
        S_IRUSR | S_IWUSR, io::SLeaseWait::oneTry()));
    if (!fd) {
        leased = errno == EWOULDBLOCK;
        return nullptr;
    }
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || !io::clearNonBlocking(fd.get()))
        return nullptr;
    if (info.st_uid == ::geteuid())
        ::fchmod(fd.get(), S_IRUSR | S_IWUSR);
    std::FILE* file = ::fdopen(fd.get(), mode == O_APPEND ? "ab" : "wb");
    // The stream closes the descriptor from now on.
    if (file != nullptr)
        fd.release();
    return file;
}

std::string parentFolder(std::string const& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

LogAppenderUtf8File::LogAppenderUtf8File(unsigned long long id, std::string const& filePath)
    : internal::LogAppender<char>(id)
    , m_filePath(filePath)
{
    m_thread.setId(kWriterThreadId);
    m_thread.setRunnable(this);
}

LogAppenderUtf8File::~LogAppenderUtf8File()
{
    {
        std::lock_guard<sync::Locker> guard(m_stoppedLock);
        m_stopped = true;
    }
    m_signal.set();
    m_thread.wait();
    // The writer has written the queue before it ended; this catches lines of an appender never started.
    writeAtStop();

    std::lock_guard<sync::Locker> guard(m_fileLock);
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

gen::Result LogAppenderUtf8File::start()
{
    if (m_thread.isRunning())
        return {0, 0};
    {
        std::lock_guard<sync::Locker> guard(m_stoppedLock);
        m_stopped = false;
    }
    m_signal.reset();
    return m_thread.start(0);
}

void LogAppenderUtf8File::append(
    std::time_t time, unsigned long long pid, unsigned long long threadId, int level, char const* tag, char const* text)
{
    if (isStopped())
        return;
    if (m_queue.with([](Batch const& queue) { return queue.size(); }) >= kMaxQueuedLines)
        return;

    internal::LogLine<char> line;
    line.time = time;
    line.pid = pid;
    line.threadId = threadId;
    line.level = level;
    line.tag = tag != nullptr ? tag : "";
    line.text = text != nullptr ? text : "";
    m_queue.with([&line](Batch& queue) { queue.push_back(std::move(line)); });
    m_signal.set();
}

gen::Result LogAppenderUtf8File::run(unsigned long, long long)
{
    while (!isStopped()) {
        m_signal.waitFor(kWriterWakeUpMs);
        m_signal.reset();
        while (!isStopped()) {
            const EQueued queued = writeQueued();
            if (queued == EQueued::Empty)
                break;
            // The lines wait in the queue (no lock held) while the lease's holder lets go.
            if (queued == EQueued::Held)
                std::this_thread::sleep_for(io::kLeaseRetryStep);
        }
    }
    // Lines queued before the stop are still written; a lease holder gets a moment to let go.
    writeAtStop();
    return {0, 0};
}

bool LogAppenderUtf8File::isStopped()
{
    std::lock_guard<sync::Locker> guard(m_stoppedLock);
    return m_stopped;
}

LogAppenderUtf8File::EQueued LogAppenderUtf8File::writeQueued()
{
    Batch batch;
    m_queue.with([&batch](Batch& queue) { batch.swap(queue); });
    if (batch.empty())
        return EQueued::Empty;
    if (writeBatch(batch))
        return EQueued::Written;
    // Back ahead of the lines queued meanwhile; beyond kMaxQueuedLines the newest are dropped, as append drops them.
    m_queue.with([&batch](Batch& queue) {
        batch.insert(batch.end(), std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
        if (batch.size() > kMaxQueuedLines)
            batch.erase(batch.begin() + static_cast<Batch::difference_type>(kMaxQueuedLines), batch.end());
        queue.swap(batch);
    });
    return EQueued::Held;
}

void LogAppenderUtf8File::writeAtStop()
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopLeaseWaitMs);
    for (;;) {
        const EQueued queued = writeQueued();
        if (queued == EQueued::Empty)
            return;
        if (queued == EQueued::Held) {
            if (std::chrono::steady_clock::now() >= giveUp) {
                m_queue.with([](Batch& queue) { queue.clear(); });
                return;
            }
            std::this_thread::sleep_for(io::kLeaseRetryStep);
        }
    }
}

bool LogAppenderUtf8File::writeBatch(Batch const& batch)
{
    std::lock_guard<sync::Locker> guard(m_fileLock);
    const bool overSize = isOverSize();
    bool leased = false;
    if (m_file != nullptr && overSize) {
        std::fclose(m_file);
        m_file = openPrivate(m_filePath, O_TRUNC, leased);
    } else if (m_file == nullptr) {
        openFile(overSize, leased);
    }
    if (m_file == nullptr)
        return !leased;

    for (auto const& line : batch) {
        m_lineBuffer.clear();
        internal::formatLogLine(
            m_lineBuffer, line.time, line.pid, line.threadId, line.level, line.tag.c_str(), line.text.c_str());
        m_lineBuffer += '\n';
        if (std::fwrite(m_lineBuffer.data(), 1, m_lineBuffer.size(), m_file) != m_lineBuffer.size())
            break;
    }
    std::fflush(m_file);
    m_lineBuffer.clear();
    return true;
}

bool LogAppenderUtf8File::isOverSize() const
{
    struct stat info
    {
    };
    return ::stat(m_filePath.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<std::uint64_t>(info.st_size) > m_maxFileSize;
}

void LogAppenderUtf8File::openFile(bool overSize, bool& leased)
{
    const std::string folder = parentFolder(m_filePath);
    if (!folder.empty() && !isDirectory(folder))
        path::createDirs(folder.c_str());
    if (overSize)
        ::unlink(m_filePath.c_str());
    m_file = openPrivate(m_filePath, O_APPEND, leased);
}

} // namespace nimbral::logger
