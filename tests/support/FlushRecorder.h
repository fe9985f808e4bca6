#pragma once

// A test program that links FlushRecorder.cpp sees, in order, every write (pwrite) to and every flush (fsync,
// fdatasync) of the files of one output's write in place: the output and any other regular file written or flushed
// meanwhile (its backup copy); every flush of the output's folder, which puts the names made in it on the disk; and
// every change of the output's contents mark (fsetxattr, fremovexattr), which the system may write back to the disk at
// any moment until a flush of the output makes sure it has. At each flush of a file it notes the output's contents
// mark and, for another file, whether it carries a backup copy's origin. It may also fail the next flush of the
// output, as a failing device would. Every call goes on to the C library.

#include <string>
#include <sys/types.h>
#include <vector>

namespace qvtest {

struct SFileEvent
{
    enum class EKind
    {
        Write,
        Flush,
        // Of the output's contents mark.
        MarkChange,
    };

    EKind kind = EKind::Write;
    // Of the output (else of another regular file, or of the output's folder).
    bool output = false;
    // A flush of the output's folder.
    bool folder = false;
    // Flushes: the output's contents mark then (empty where it has none), and whether the file flushed, where it is
    // not the output, carries a backup copy's origin. Mark changes: the mark set (empty where it is removed).
    std::string contentsMark;
    bool hasOrigin = false;
    // A flush of the output that the recorder failed (recordFlushes' failFlush): nothing reached the disk.
    bool failed = false;
};

// Starts recording the events of the output at outputPath, whose inode is output, and of the folder it lies in,
// forgetting those recorded before;
// failFlush: the errno the next flush of the output fails with, without reaching the disk (0: none).
void recordFlushes(std::string const& outputPath, ino_t output, int failFlush = 0);

// Stops recording, and gives what was recorded.
std::vector<SFileEvent> stopRecordingFlushes();

} // namespace qvtest
