#pragma once

#include "io/LeaseWait.h"
#include "io/Stream.h"
#include "io/UniqueFd.h"
#include "sync/Locker.h"
#include "sync/SafeData.h"

#include <cstdint>

struct stat;

namespace nimbral::io {

// Reads a file through a POSIX descriptor, never past the size it had when it was opened.
// There is no close: the destructor closes the file.
class IStreamFile : public internal::IIStream<char>
{
public:
    struct SFileOptions
    {
        std::int64_t size = 0;
        std::int64_t position = 0;
    };

    IStreamFile() = default;
    ~IStreamFile() override;
    IStreamFile(IStreamFile const&) = delete;
    IStreamFile& operator=(IStreamFile const&) = delete;

    // {5,5} null or empty path, {5,7} already open, {3,errno} when open or fstat fails.
    gen::Result open(char const* path);
    // As open, but only a regular file whose size the system knows is kept: {5,207} for a folder, FIFO, device or
    // socket, which are refused without waiting (a FIFO without a writer included), {5,222} for a file that says it
    // is empty but has contents (files under /proc), which would otherwise read as empty. Where another program holds
    // a lease on the file, the open waits for it to let go as wait says (by default as long as the kernel gives the
    // holder): {5,226} where it has not let go by then, {3,ECANCELED} where wait.stopRequested ended the wait.
    gen::Result openRegular(char const* path, SLeaseWait const& wait = {});

    bool isBegin() override;
    bool isEnd() override;
    // At most min(len, size - position) bytes in one read(2) call; callers loop.
    bool read(char* buf, long len, long& outLen) override;
    long size() override;
    gen::Result lastError() override;

    // What the system says now of the file being read (fstat on the descriptor it is read through), whatever has
    // happened to its name since it was opened. False when nothing is open or fstat fails.
    bool fileStatus(struct stat& out) const;
    // The descriptor the file is read through, -1 when nothing is open: for a watch on that very file. It stays this
    // object's to close.
    int descriptor() const;

private:
    bool isOpen() const;
    gen::Result openWith(char const* path, bool regularOnly, SLeaseWait const& wait);

    sync::internal::SafeData<sync::Locker, CUniqueFd> m_fd;
    sync::internal::SafeData<sync::Locker, SFileOptions> m_options;
    sync::internal::SafeData<sync::Locker, gen::Result> m_lastError;
};

} // namespace nimbral::io
