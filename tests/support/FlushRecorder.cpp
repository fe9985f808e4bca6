// Links into a test program in place of the C library's pwrite, fsync, fdatasync, fsetxattr and fremovexattr
// (FlushRecorder.h).
#include "FlushRecorder.h"

#include "thisapp/ContentsMarks.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

using Pwrite = ssize_t (*)(int, void const*, size_t, off_t);
using Flush = int (*)(int);
using SetAttribute = int (*)(int, char const*, void const*, size_t, int);
using RemoveAttribute = int (*)(int, char const*);

std::mutex g_mutex;
bool g_recording = false;
std::string g_outputPath;
// The output is matched by inode number alone; the folder below is matched by device too.
ino_t g_output = 0;
// The output's folder, as fstat tells it.
dev_t g_folderDevice = 0;
ino_t g_folder = 0;
// The errno for the next flush of the output only; noteFlush takes it and sets it back to 0.
int g_failFlush = 0;
std::vector<qvtest::SFileEvent> g_events;

// Reads by path where one is given, else through fd; a missing attribute or any error gives an
// empty string.
std::string attribute(int fd, char const* path, char const* name)
{
    std::string value(4096, '\0');
    ssize_t const got = path != nullptr ? ::getxattr(path, name, value.data(), value.size())
                                        : ::fgetxattr(fd, name, value.data(), value.size());
    value.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return value;
}

// Whether fd's file is recorded, and whether it is the output; called with the mutex held.
bool recorded(int fd, bool& output)
{
    struct stat info
    {
    };
    // Only regular files are recorded; folders are seen only through outputFolder.
    if (!g_recording || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    output = info.st_ino == g_output;
    return true;
}

// Whether fd is the output's folder, while recording; called with the mutex held.
bool outputFolder(int fd)
{
    struct stat info
    {
    };
    return g_recording && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_ino == g_folder
        && info.st_dev == g_folderDevice;
}

void noteWrite(int fd)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    bool output = false;
    // Noted before the write is passed on, so it is recorded whatever the write's outcome.
    if (recorded(fd, output))
        g_events.push_back({qvtest::SFileEvent::EKind::Write, output, false, {}, false, false});
}

// Only the output's contents mark: what the marks of other files say is seen at their flushes.
void noteMarkChange(int fd, char const* name, std::string value)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    bool output = false;
    // Other attribute names, and mark changes on files other than the output, return without a
    // record.
    if (name == nullptr || std::strcmp(name, thisapp::internal::kContentsMark) != 0 || !recorded(fd, output) || !output)
        return;
    g_events.push_back({qvtest::SFileEvent::EKind::MarkChange, true, false, std::move(value), false, false});
}

// The errno the flush fails with in place of the real one, or 0.
int noteFlush(int fd)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The folder is checked first; a folder flush records no mark and is never failed.
    if (outputFolder(fd)) {
        g_events.push_back({qvtest::SFileEvent::EKind::Flush, false, true, {}, false, false});
        return 0;
    }
    bool output = false;
    if (!recorded(fd, output))
        return 0;
    qvtest::SFileEvent event{qvtest::SFileEvent::EKind::Flush, output, false, {}, false, false};
    // The mark is read from the output by path, so a flush of another file, such as the backup
    // copy, records the output's mark at that moment.
    event.contentsMark = attribute(-1, g_outputPath.c_str(), thisapp::internal::kContentsMark);
    if (!output)
        event.hasOrigin = !attribute(fd, nullptr, thisapp::internal::kBackupOriginMark).empty();
    // std::exchange reads the fault and clears it, so at most one output flush fails per
    // recordFlushes.
    int const fault = output ? std::exchange(g_failFlush, 0) : 0;
    event.failed = fault != 0;
    g_events.push_back(std::move(event));
    return fault;
}

int flush(char const* name, int fd)
{
    // A failed flush returns -1 without calling the C library, so nothing reaches the disk.
    if (int const fault = noteFlush(fd); fault != 0) {
        errno = fault;
        return -1;
    }
    static Flush const real = reinterpret_cast<Flush>(::dlsym(RTLD_NEXT, name));
    return real(fd);
}

ssize_t write(char const* name, int fd, void const* bytes, size_t count, off_t offset)
{
    noteWrite(fd);
    static Pwrite const real = reinterpret_cast<Pwrite>(::dlsym(RTLD_NEXT, name));
    return real(fd, bytes, count, offset);
}

int setAttribute(int fd, char const* name, void const* value, size_t size, int flags)
{
    // A null value is noted as an empty mark.
    noteMarkChange(fd, name, value != nullptr ? std::string(static_cast<char const*>(value), size) : std::string());
    static SetAttribute const real = reinterpret_cast<SetAttribute>(::dlsym(RTLD_NEXT, "fsetxattr"));
    return real(fd, name, value, size, flags);
}

int removeAttribute(int fd, char const* name)
{
    // A removal is noted with an empty mark.
    noteMarkChange(fd, name, {});
    static RemoveAttribute const real = reinterpret_cast<RemoveAttribute>(::dlsym(RTLD_NEXT, "fremovexattr"));
    return real(fd, name);
}

} // namespace

namespace qvtest {

void recordFlushes(std::string const& outputPath, ino_t output, int failFlush)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_recording = true;
    g_outputPath = outputPath;
    g_output = output;
    struct stat folder
    {
    };
    // "/tmp/a/out" gives "/tmp/a/."; a bare "out" with no slash gives ".", because npos + 1 wraps
    // to 0.
    std::string const folderPath = outputPath.substr(0, outputPath.find_last_of('/') + 1) + ".";
    bool const known = ::stat(folderPath.c_str(), &folder) == 0;
    // Where stat fails, the folder's device and inode stay 0.
    g_folderDevice = known ? folder.st_dev : 0;
    g_folder = known ? folder.st_ino : 0;
    g_failFlush = failFlush;
    // Recording starts with no events, even where an earlier recording was never stopped.
    g_events.clear();
}

std::vector<SFileEvent> stopRecordingFlushes()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_recording = false;
    // A fault not yet used is dropped along with the recording.
    g_failFlush = 0;
    // Hands the events over and leaves the list empty.
    return std::exchange(g_events, {});
}

} // namespace qvtest

extern "C" int fsync(int fd)
{
    return flush("fsync", fd);
}

extern "C" int fdatasync(int fd)
{
    return flush("fdatasync", fd);
}

extern "C" ssize_t pwrite(int fd, void const* bytes, size_t count, off_t offset)
{
    return write("pwrite", fd, bytes, count, offset);
}

extern "C" ssize_t pwrite64(int fd, void const* bytes, size_t count, off_t offset)
{
    return write("pwrite64", fd, bytes, count, offset);
}

// noexcept matches the declarations in sys/xattr.h, which this file includes.
extern "C" int fsetxattr(int fd, char const* name, void const* value, size_t size, int flags) noexcept
{
    return setAttribute(fd, name, value, size, flags);
}

extern "C" int fremovexattr(int fd, char const* name) noexcept
{
    return removeAttribute(fd, name);
}
