#pragma once

#include "err/Result.h"
#include "io/OStreamFile.h"

#include <string>
#include <sys/types.h>

namespace thisapp::internal {

// Where a job writes. A regular output is written to a new file in the output's folder that has no name while the
// job runs (where the file system offers none, a named temporary file "<name>.quorvane-partial-XXXXXXXX" stands
// in), so a failed, stopped or killed job leaves the folder as it was. Only a job that succeeded is put in place:
// the file is flushed to the disk and then named. A new output gets its name directly (never over a file that
// appeared meanwhile); an existing one is replaced by a rename, unless the file carries something a rename would
// lose (other hard links, another owner or group, set-id or sticky bits, extended attributes): then the finished
// data is copied into it, as writing in place would. The folder is flushed after a name was made.
//
// A link at the output path stays a link: the file it names is written, and made when it is missing. An output
// that exists and is not a regular file (a device, a FIFO) is written directly: there is nothing to keep there.
class CJobOutput
{
public:
    CJobOutput() = default;
    // Removes a named temporary file unless it was put in place; an unnamed one goes with its descriptor.
    ~CJobOutput();
    CJobOutput(CJobOutput const&) = delete;
    CJobOutput& operator=(CJobOutput const&) = delete;

    // mayReplace: an existing output may be replaced. Without it anything at the output path (a dangling link
    // included) is {5,208}. {5,211} for a FIFO that no program reads, {3, errno} when the file (or the folder for
    // the temporary file) cannot be opened, {3, ELOOP} for links that lead in a circle.
    nimbral::gen::Result open(std::string const& outputPath, bool mayReplace);

    nimbral::io::internal::IOStream<char>& stream();

    // Puts the written output in place: {5,209} + {3, errno} when it cannot be flushed to the disk (or copied into
    // the existing file), {5,208} when an output appeared that may not be replaced, {5,210} + {3, errno} when it
    // cannot be named or the existing file cannot be opened for the copy.
    nimbral::gen::Result2 commit();

private:
    nimbral::gen::Result openDirect(unsigned type);
    nimbral::gen::Result openTemporary();
    nimbral::gen::Result openNamedTemporary();
    nimbral::gen::Result2 copyIntoExisting(off_t size);
    nimbral::gen::Result2 nameUnnamed();
    nimbral::gen::Result2 renameNamed();

    nimbral::io::OStreamFile m_stream;
    // The temporary file's descriptor; m_stream owns and closes it.
    int m_fd = -1;
    // The name the finished output gets: the output path, or the end of the links at it.
    std::string m_target;
    // The folder the temporary file is made in, "." for the working folder.
    std::string m_folder;
    // The named temporary file, where no unnamed one could be made.
    std::string m_temporary;
    bool m_direct = false;
    bool m_mayReplace = false;
};

// For tests of what a failed or killed job leaves behind.
struct SJobOutputTestHooks
{
    // Use the named temporary file, as on a file system without unnamed files.
    bool namedTemporaryOnly = false;
    // Called when a finished output is about to be put in place.
    void (*beforeCommit)() = nullptr;
};

void setJobOutputTestHooks(SJobOutputTestHooks const& hooks);

} // namespace thisapp::internal
