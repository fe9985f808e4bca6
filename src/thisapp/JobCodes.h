#pragma once

#include "err/Result.h"

// Program codes (category 5) of the job driver. The error table holds their texts.
namespace thisapp::codes {

constexpr nimbral::gen::Result NoInputPath{5, 200};
constexpr nimbral::gen::Result NoOutputPath{5, 202};
constexpr nimbral::gen::Result SameFile{5, 206};
// An existing output, when the job may not replace it.
constexpr nimbral::gen::Result OutputExists{5, 208};
// The finished output could not be flushed to the disk (secondary: {3, errno}).
constexpr nimbral::gen::Result OutputNotSaved{5, 209};
// The finished output could not be renamed over the output path (secondary: {3, errno}).
constexpr nimbral::gen::Result OutputNotMoved{5, 210};
// The output is a FIFO that no program has open for reading: writing to it would wait for ever.
constexpr nimbral::gen::Result OutputNotRead{5, 211};
// The file found at the output when the job started is no longer there (removed, or another file took its name):
// nothing is written.
constexpr nimbral::gen::Result OutputChanged{5, 212};
// The existing output could not be opened to be written in place (secondary: {3, errno}).
constexpr nimbral::gen::Result OutputNotOpened{5, 213};
// Another job kept the existing output locked for writing longer than a job waits for it.
constexpr nimbral::gen::Result OutputBusy{5, 214};
// A write in place failed and its old contents could not be put back into the file: they are in the backup copy
// beside it, which stays (secondary: the first failure's {3, errno}).
constexpr nimbral::gen::Result OutputInBackup{5, 215};
// The job was stopped while its output was being put in place; the output is as it was before the job.
constexpr nimbral::gen::Result Stopped{5, 1004};
// The output may not be written or made there (secondary: {3, errno}): an output problem, whichever job it is.
constexpr nimbral::gen::Result OutputRefused{5, 216};
// The output path ends in "/" (itself or the last link on it), so it names a folder and no file.
constexpr nimbral::gen::Result OutputNoName{5, 217};
// The output path leads through a link of the kernel's (/dev/fd/N, /proc/PID/fd/N, /dev/stdout) to a regular file,
// or one already deleted: the file would be written through the descriptor, and a failed job could not leave its old
// contents. The file's own name is needed.
constexpr nimbral::gen::Result OutputThroughDescriptor{5, 218};
// The output path passes through (or ends at) another user's folder, file, FIFO or link in a shared sticky folder
// such as /tmp: the shared-folder rule refused it. Shown with the system's word for it, {3, EACCES}.
constexpr nimbral::gen::Result OutputThroughOthersEntry{5, 219};

} // namespace thisapp::codes
