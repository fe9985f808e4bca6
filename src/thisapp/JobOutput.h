#pragma once

#include "err/Result.h"
#include "io/OStreamFile.h"

#include <string>

namespace thisapp::internal {

// Where a job writes. A regular output is written as a new temporary file beside it, flushed to the disk and renamed
// over it only when the job succeeded; otherwise the temporary file is removed, so a failed, stopped or killed job
// leaves the output path as it was. An output that exists and is not a regular file (a device, a FIFO) is written
// directly: there is nothing there to keep.
class CJobOutput
{
public:
    CJobOutput() = default;
    // Removes the temporary file unless it was renamed into place.
    ~CJobOutput();
    CJobOutput(CJobOutput const&) = delete;
    CJobOutput& operator=(CJobOutput const&) = delete;

    // mayReplace: an existing output may be replaced. {3, errno} when the temporary file (or the device) cannot be
    // opened.
    nimbral::gen::Result open(std::string const& outputPath, bool mayReplace);

    nimbral::io::internal::IOStream<char>& stream();

    // Puts the written output in place: {5,209} + {3, errno} when it cannot be flushed to the disk, {5,208} when
    // an output appeared that may not be replaced, {5,210} + {3, errno} when the rename fails.
    nimbral::gen::Result2 commit();

private:
    nimbral::gen::Result createTemporary();
    void removeTemporary();

    nimbral::io::OStreamFile m_stream;
    std::string m_target;
    std::string m_temporary;
    bool m_mayReplace = false;
    unsigned m_mode = 0;
};

} // namespace thisapp::internal
